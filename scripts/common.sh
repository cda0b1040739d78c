# Shared by the scripts beside it (sourced, not run).

# The product's programs and the stand-in compilers its runs on the sample use:
# what a Windows build makes where its tests cannot run.
vr_product_targets=(recompile resconv standin_dcc32 standin_dcc64 standin_tbcc standin_bds)

# True where 32-bit Windows programs run: 32-bit Wine starts only where the
# kernel can execute 32-bit code.
vr_wine32_runs() {
  /usr/lib/wine/wine --version >/dev/null 2>&1
}
