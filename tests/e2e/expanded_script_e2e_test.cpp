// The steps a run takes, as its log shows them, for a few representative
// targets: the copy and compile steps with every macro expanded, byte for
// byte as the runs before the steps became typed data wrote them.

#include "tests/e2e/recompile_run_fixture.h"

#include <functional>

namespace {

// The beginnings of the run log's lines that the copy and compile steps write.
const char* const StepLinePrefixes[] = {
    " Copy files from ",           " Compile package: ",
    " Not exists file: ",          " Execute in ",
    " Adding compile log",         " x32 package in x64 compiler",
    " x64 package in x32 compiler"};

// The steps' lines of the run log, the sample's folder named "<sample>".
std::string StepLines(const std::string& log, const std::string& sampleFolder) {
    // Only lines that begin with one of the prefixes are kept, in log order, each closed with "\n"
    // as in the expected texts. The prefixes start with a space, so the same words without it do
    // not count as a step.
    std::string lines;
    for (const std::string& line : SplitLines(log))
        if (std::ranges::any_of(StepLinePrefixes,
                                [&line](const char* prefix) { return line.starts_with(prefix); }))
            lines += line + "\n";
    // The native build shows paths with '/': compared in Windows form.
    std::string found = lines;
    // The search goes on from where "<sample>" was just put, not from behind it. So the folder
    // must not be empty or a part of "<sample>", or the loop would find its own replacement and
    // never end.
    for (std::size_t at = found.find(sampleFolder); at != std::string::npos;
         at = found.find(sampleFolder, at))
        found.replace(at, sampleFolder.size(), "<sample>");
    // This comes after the folder's replacement because sampleFolder is spelled as the log spells
    // it: with the slashes turned first, "/tmp/s" would no longer be found. In this order
    // "/tmp/s/lib/LibD18" becomes "<sample>/lib/LibD18" and then "<sample>\lib\LibD18".
    std::ranges::replace(found, '/', '\\');
    return found;
}

// Captured from the runs of the built-in XML script, paths in Windows form.
const char* const Xe4Steps =
    R"log( Copy files from <sample>\lib\Res\English\ to <sample>\lib\LibD18\
 Copy files from <sample>\lib\Res\English\ to <sample>\lib\Source\
 Copy files from <sample>\lib\Source to <sample>\lib\LibD18\
 Compile package: <sample>\lib\LibD18\FMXpvxd18.dpk
 Execute in <sample>\lib\LibD18: "<sample>\ide\Bin\dcc32.exe" FMXpvxd18.dpk -B -M -Z -$D- -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -DTeeChartStd
 Adding compile log
 Compile package: <sample>\lib\LibD18\dclFMXpvxd18.dpk
 Execute in <sample>\lib\LibD18: "<sample>\ide\Bin\dcc32.exe" dclFMXpvxd18.dpk -B -M -Z -$D- -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -DTeeChartStd
 Adding compile log
 Copy files from <sample>\lib\LibD18\ChartPack\ to <sample>\lib\LibD18\
 Copy files from <sample>\lib\Source\ChartPack\ to <sample>\lib\LibD18\
 Copy files from <sample>\lib\Res\English\ to <sample>\lib\LibD18\
 Copy files from <sample>\lib\Res\English\ to <sample>\lib\Source\
 Compile package: <sample>\lib\LibD18\FMXpvxcd18.dpk
 Execute in <sample>\lib\LibD18: "<sample>\ide\Bin\dcc32.exe" FMXpvxcd18.dpk -B -M -Z -$D- -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -DTeeChartStd
 Adding compile log
 Compile package: <sample>\lib\LibD18\dclFMXpvxcd18.dpk
 Execute in <sample>\lib\LibD18: "<sample>\ide\Bin\dcc32.exe" dclFMXpvxcd18.dpk -B -M -Z -$D- -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -DTeeChartStd
 Adding compile log
 Copy files from <sample>\lib\LibD18\ExportPack\ to <sample>\lib\LibD18\
 Copy files from <sample>\lib\Source\ExportPack\ to <sample>\lib\LibD18\
 Copy files from <sample>\lib\Res\English\ to <sample>\lib\LibD18\
 Copy files from <sample>\lib\Res\English\ to <sample>\lib\Source\
 Compile package: <sample>\lib\LibD18\FMXpvxed18.dpk
 Execute in <sample>\lib\LibD18: "<sample>\ide\Bin\dcc32.exe" FMXpvxed18.dpk -B -M -Z -$D- -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -DTeeChartStd
 Adding compile log
 Compile package: <sample>\lib\LibD18\dclFMXpvxed18.dpk
 Execute in <sample>\lib\LibD18: "<sample>\ide\Bin\dcc32.exe" dclFMXpvxed18.dpk -B -M -Z -$D- -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -DTeeChartStd
 Adding compile log
)log";

// The same order of steps as Xe4Steps, with 37 for 18 in the folder and package names and
// dcc64.exe for dcc32.exe. The dcl packages are compiled here too, unlike in
// SydneyX64WithEveryOptionSteps, so the 64-bit compiler alone does not cause them to be skipped.
const char* const Florence64BitIdeSteps =
    R"log( Copy files from <sample>\lib\Res\English\ to <sample>\lib\LibD37\
 Copy files from <sample>\lib\Res\English\ to <sample>\lib\Source\
 Copy files from <sample>\lib\Source to <sample>\lib\LibD37\
 Compile package: <sample>\lib\LibD37\FMXpvxd37.dpk
 Execute in <sample>\lib\LibD37: "<sample>\ide\Bin\dcc64.exe" FMXpvxd37.dpk -B -M -Z -$D- -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -DTeeChartStd
 Adding compile log
 Compile package: <sample>\lib\LibD37\dclFMXpvxd37.dpk
 Execute in <sample>\lib\LibD37: "<sample>\ide\Bin\dcc64.exe" dclFMXpvxd37.dpk -B -M -Z -$D- -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -DTeeChartStd
 Adding compile log
 Copy files from <sample>\lib\LibD37\ChartPack\ to <sample>\lib\LibD37\
 Copy files from <sample>\lib\Source\ChartPack\ to <sample>\lib\LibD37\
 Copy files from <sample>\lib\Res\English\ to <sample>\lib\LibD37\
 Copy files from <sample>\lib\Res\English\ to <sample>\lib\Source\
 Compile package: <sample>\lib\LibD37\FMXpvxcd37.dpk
 Execute in <sample>\lib\LibD37: "<sample>\ide\Bin\dcc64.exe" FMXpvxcd37.dpk -B -M -Z -$D- -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -DTeeChartStd
 Adding compile log
 Compile package: <sample>\lib\LibD37\dclFMXpvxcd37.dpk
 Execute in <sample>\lib\LibD37: "<sample>\ide\Bin\dcc64.exe" dclFMXpvxcd37.dpk -B -M -Z -$D- -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -DTeeChartStd
 Adding compile log
 Copy files from <sample>\lib\LibD37\ExportPack\ to <sample>\lib\LibD37\
 Copy files from <sample>\lib\Source\ExportPack\ to <sample>\lib\LibD37\
 Copy files from <sample>\lib\Res\English\ to <sample>\lib\LibD37\
 Copy files from <sample>\lib\Res\English\ to <sample>\lib\Source\
 Compile package: <sample>\lib\LibD37\FMXpvxed37.dpk
 Execute in <sample>\lib\LibD37: "<sample>\ide\Bin\dcc64.exe" FMXpvxed37.dpk -B -M -Z -$D- -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -DTeeChartStd
 Adding compile log
 Compile package: <sample>\lib\LibD37\dclFMXpvxed37.dpk
 Execute in <sample>\lib\LibD37: "<sample>\ide\Bin\dcc64.exe" dclFMXpvxed37.dpk -B -M -Z -$D- -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -DTeeChartStd
 Adding compile log
)log";

// Five groups of copies with two packages each: the main one, ChartPack, ExportPack and two from
// PrintPack. In each group the first package is compiled, while the dcl package gets the line "x32
// package in x64 compiler" in place of "Execute in" and "Adding compile log". So ten packages are
// named, but only five compiler calls made.
const char* const SydneyX64WithEveryOptionSteps =
    R"log( Copy files from <sample>\lib\Res\English\ to <sample>\lib\LibD27\
 Copy files from <sample>\lib\Res\English\ to <sample>\lib\Source\
 Copy files from <sample>\lib\Source to <sample>\lib\LibD27\
 Compile package: <sample>\lib\LibD27\FMXpvxd27.dpk
 Execute in <sample>\lib\LibD27: "<sample>\ide\Bin\dcc64.exe" FMXpvxd27.dpk -B -M -Z -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -U"<sample>\tee;<sample>\tabrix;<sample>\macrolet" -I"<sample>\tee;<sample>\tabrix;<sample>\macrolet" -R"<sample>\tee;<sample>\tabrix;<sample>\macrolet" -DTeeChart9
 Adding compile log
 Compile package: <sample>\lib\LibD27\dclFMXpvxd27.dpk
 x32 package in x64 compiler
 Copy files from <sample>\lib\LibD27\ChartPack\ to <sample>\lib\LibD27\
 Copy files from <sample>\lib\Source\ChartPack\ to <sample>\lib\LibD27\
 Copy files from <sample>\lib\Res\English\ to <sample>\lib\LibD27\
 Copy files from <sample>\lib\Res\English\ to <sample>\lib\Source\
 Compile package: <sample>\lib\LibD27\FMXpvxcd27.dpk
 Execute in <sample>\lib\LibD27: "<sample>\ide\Bin\dcc64.exe" FMXpvxcd27.dpk -B -M -Z -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -U"<sample>\tee;<sample>\tabrix;<sample>\macrolet" -I"<sample>\tee;<sample>\tabrix;<sample>\macrolet" -R"<sample>\tee;<sample>\tabrix;<sample>\macrolet" -DTeeChart9
 Adding compile log
 Compile package: <sample>\lib\LibD27\dclFMXpvxcd27.dpk
 x32 package in x64 compiler
 Copy files from <sample>\lib\LibD27\ExportPack\ to <sample>\lib\LibD27\
 Copy files from <sample>\lib\Source\ExportPack\ to <sample>\lib\LibD27\
 Copy files from <sample>\lib\Res\English\ to <sample>\lib\LibD27\
 Copy files from <sample>\lib\Res\English\ to <sample>\lib\Source\
 Compile package: <sample>\lib\LibD27\FMXpvxed27.dpk
 Execute in <sample>\lib\LibD27: "<sample>\ide\Bin\dcc64.exe" FMXpvxed27.dpk -B -M -Z -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -U"<sample>\tee;<sample>\tabrix;<sample>\macrolet" -I"<sample>\tee;<sample>\tabrix;<sample>\macrolet" -R"<sample>\tee;<sample>\tabrix;<sample>\macrolet" -DTeeChart9
 Adding compile log
 Compile package: <sample>\lib\LibD27\dclFMXpvxed27.dpk
 x32 package in x64 compiler
 Copy files from <sample>\lib\LibD27\PrintPack\ to <sample>\lib\LibD27\
 Copy files from <sample>\lib\Source\PrintPack\ to <sample>\lib\LibD27\
 Copy files from <sample>\lib\Res\English\ to <sample>\lib\LibD27\
 Copy files from <sample>\lib\Res\English\ to <sample>\lib\Source\
 Compile package: <sample>\lib\LibD27\FMXpvxpd27.dpk
 Execute in <sample>\lib\LibD27: "<sample>\ide\Bin\dcc64.exe" FMXpvxpd27.dpk -B -M -Z -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -U"<sample>\tee;<sample>\tabrix;<sample>\macrolet" -I"<sample>\tee;<sample>\tabrix;<sample>\macrolet" -R"<sample>\tee;<sample>\tabrix;<sample>\macrolet" -DTeeChart9
 Adding compile log
 Compile package: <sample>\lib\LibD27\dclFMXpvxpd27.dpk
 x32 package in x64 compiler
 Copy files from <sample>\lib\LibD27\PrintPack\ to <sample>\lib\LibD27\
 Copy files from <sample>\lib\Source\PrintPack\ to <sample>\lib\LibD27\
 Copy files from <sample>\lib\Res\English\ to <sample>\lib\LibD27\
 Copy files from <sample>\lib\Res\English\ to <sample>\lib\Source\
 Compile package: <sample>\lib\LibD27\FMXpvxpTeed27.dpk
 Execute in <sample>\lib\LibD27: "<sample>\ide\Bin\dcc64.exe" FMXpvxpTeed27.dpk -B -M -Z -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -U"<sample>\tee;<sample>\tabrix;<sample>\macrolet" -I"<sample>\tee;<sample>\tabrix;<sample>\macrolet" -R"<sample>\tee;<sample>\tabrix;<sample>\macrolet" -DTeeChart9
 Adding compile log
 Compile package: <sample>\lib\LibD27\dclFMXpvxpTeed27.dpk
 x32 package in x64 compiler
)log";

// The first group of Xe4Steps, with Res\German for Res\English in both resource copies: three
// copies and two compiled packages. The command lines are the same as there, so the language
// touches only the folder the resources come from.
const char* const Xe4GermanSteps =
    R"log( Copy files from <sample>\lib\Res\German\ to <sample>\lib\LibD18\
 Copy files from <sample>\lib\Res\German\ to <sample>\lib\Source\
 Copy files from <sample>\lib\Source to <sample>\lib\LibD18\
 Compile package: <sample>\lib\LibD18\FMXpvxd18.dpk
 Execute in <sample>\lib\LibD18: "<sample>\ide\Bin\dcc32.exe" FMXpvxd18.dpk -B -M -Z -$D- -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -DTeeChartStd
 Adding compile log
 Compile package: <sample>\lib\LibD18\dclFMXpvxd18.dpk
 Execute in <sample>\lib\LibD18: "<sample>\ide\Bin\dcc32.exe" dclFMXpvxd18.dpk -B -M -Z -$D- -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -DTeeChartStd
 Adding compile log
)log";

// One target: how to build its request and what the log must then show. These are created when the
// tests are registered, before the test body makes its SampleCopy, so they hold a function for the
// request and not the request itself.
struct ScriptCase {
    // Ends the test's full name, as in
    // Targets/ExpandedScriptTest.TheRunLogShowsTheStepsAsBefore/Xe4. GoogleTest accepts only
    // letters, digits and underscores here, and no name twice.
    const char* Name;
    const char* Sample; // the environment variable that names the laid-out sample
    std::function<RecompileRequest(const SampleCopy&)> Request;
    // Must be written as StepLines returns it: backslashes, "<sample>" for the folder, and "\n"
    // after the last line too, which is why the raw strings close on a line of their own.
    const char* Expected;
};

class ExpandedScriptTest : public testing::TestWithParam<ScriptCase> {};

TEST_P(ExpandedScriptTest, TheRunLogShowsTheStepsAsBefore) {
    const ScriptCase& c = GetParam();
    const SampleCopy sample{c.Sample};
    RecordingEvents host;
    // The run has to end before the next line reads the log it writes. The messages collected in
    // host are not looked at; only the log counts here.
    RunWithoutError(c.Request(sample), host);
    // Whole texts are compared, so a step that is missing, added, moved or given another option
    // fails the case. One side is a std::string, so characters are compared and not addresses.
    EXPECT_EQ(StepLines(sample.Read("lib\\recompile.log"), sample.Path()), c.Expected);
}

// The first argument starts the tests' names and the last lambda ends them; without that lambda
// the cases would be numbered from 0.
INSTANTIATE_TEST_SUITE_P(
    Targets, ExpandedScriptTest,
    testing::Values(
        ScriptCase{"Xe4", "VR_E2E_SAMPLE",
                   [](const SampleCopy& sample) { return sample.Request(0); }, Xe4Steps},
        ScriptCase{"Florence64BitIde", "VR_E2E_SAMPLE_FLORENCE",
                   [](const SampleCopy& sample) { return sample.Request(Florence, Platform::X64); },
                   Florence64BitIdeSteps},
        ScriptCase{"SydneyX64WithEveryOption", "VR_E2E_SAMPLE_SYDNEY",
                   [](const SampleCopy& sample) {
                       // The language and the chart and export packs keep what sample.Request
                       // gives them; the expected text has the English resources and both packs.
                       RecompileRequest request = sample.Request(Sydney, Platform::X64);
                       request.TeeAddOn = true;
                       // Appears in the command line as -DTeeChart9, where the other cases, which
                       // leave the name alone, have -DTeeChartStd.
                       request.TeeName = "TeeChart9";
                       // The three folders set here and below come out in the order tee, tabrix,
                       // macrolet, joined with ";", in each of -U, -I and -R.
                       request.TeePath = sample / "tee";
                       request.UseTabrix = true;
                       request.TabrixPath = sample / "tabrix";
                       request.UseMacrolet = true;
                       request.MacroletPath = sample / "macrolet";
                       // These two bring the PrintPack groups, FMXpvxpd27 and FMXpvxpTeed27, which
                       // the expected texts of the other cases lack.
                       request.RecompileTabrixPack = request.RecompileTabrixChartPack = true;
                       // With this set the command line has no -$D-; the cases that leave it alone
                       // have one.
                       request.DebugInfo = true;
                       return request;
                   },
                   SydneyX64WithEveryOptionSteps},
        ScriptCase{"Xe4German", "VR_E2E_SAMPLE",
                   [](const SampleCopy& sample) {
                       RecompileRequest request = sample.Request(0);
                       // Names the folder under lib\Res that both resource copies read.
                       request.Language = "German";
                       // Leaves only the first of the three groups that Xe4Steps shows: two
                       // packages instead of six.
                       request.RecompileChartPack = request.RecompileExportPack = false;
                       return request;
                   },
                   Xe4GermanSteps}),
    [](const testing::TestParamInfo<ScriptCase>& info) { return info.param.Name; });

} // namespace
