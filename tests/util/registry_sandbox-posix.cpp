/*
 * Directs the native registry store to the sandbox's temporary folder through a process-wide
 * environment variable while the sandbox lives, and plants a foreign value by rewriting the root's
 * .reg file.
 */
#include "tests/util/registry_sandbox.h"

#include "util/fs.h"
#include "util/reg_file.h"

#include <cstdlib>

TRegistrySandbox::TRegistrySandbox() : BaseKey("Software\\Vantrel Test") {
    ::setenv("VR_REGISTRY_DIR", Folder.Path().c_str(), 1);
}

TRegistrySandbox::~TRegistrySandbox() {
    ::unsetenv("VR_REGISTRY_DIR");
}

void TRegistrySandbox::PutBinaryValue(TRootKey root, const std::string& key,
                                      const std::string& name) {
    const std::string file = Folder / (std::string(RootKeyName(root)) + ".reg");
    // An existing store is parsed first, so values already written under this root survive the
    // rewrite.
    TRegFile store = FileExists(file)
                         ? TRegFile::Parse(ReadFileBytes(file), RootKeyName(root), file)
                         : TRegFile{};
    store.AddKey(key).PutValue({name, TRegValueKind::Foreign, {}, 0, "hex:01,02,03"});
    WriteFileBytes(file, store.Format(RootKeyName(root)));
}
