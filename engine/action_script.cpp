#include "engine/action_script.h"

#include <span>
#include <string_view>

namespace {

// --- The templates ---

// A piece of a template's text: literal text, or one of the run's values.
enum class TScriptValue { Text, Language, CompilerNumber };

struct TTextPiece {
    constexpr TTextPiece() = default;
    constexpr TTextPiece(const char* text) : Text(text) {}
    constexpr TTextPiece(TScriptValue value) : Value(value) {}

    TScriptValue Value = TScriptValue::Text;
    std::string_view Text;
};

// A text of up to six pieces; the pieces left out are empty.
struct TTextTemplate {
    std::array<TTextPiece, 6> Pieces;
};

struct TFileSetTemplate {
    TTextTemplate From;
    TTextTemplate To;
    TFileSetKind Kind = TFileSetKind::All;
    std::string_view Files;
    bool Backups = false;
    bool HeadersAndObjects = false;
};
struct TCopyTemplate : TFileSetTemplate {};
struct TDeleteTemplate : TFileSetTemplate {};

struct TCompileTemplate {
    TTextTemplate File;
    TStepPlatform Builds = TStepPlatform::Any;
    bool ToSystemFolder = false;
    bool Install = false;
    std::string_view Description;
};

using TStepTemplate = std::variant<TCopyTemplate, TDeleteTemplate, TCompileTemplate>;

// --- The script ---

constexpr TScriptValue Lang = TScriptValue::Language;
constexpr TScriptValue Ver = TScriptValue::CompilerNumber;

// What a build leaves beside the sources; a pack's copies take everything else.
constexpr std::string_view BuildOutputs =
    "*.exe *.dll *.dcu *.dpu *.obj *.dcp *.dpl *.bpl *.bpi *.lib *.bat";

constexpr TTextTemplate LibraryFolder{{"LibD", Ver, "\\"}};

// Every copy leaves backups, IDE settings, headers and objects behind.
constexpr TCopyTemplate Copy(TTextTemplate from, TTextTemplate to, TFileSetKind kind,
                             std::string_view files) {
    return {{from, to, kind, files, true, true}};
}

// The language's units, into the library folder and beside the sources.
constexpr TCopyTemplate LanguageUnitsTo(TTextTemplate to) {
    return Copy({{"Res\\", Lang, "\\"}}, to, TFileSetKind::Selected, "*.pas");
}

// A package's runtime part, built on every platform and copied to the system
// folder; and its design-time part ("dcl" + name), built on x32 and registered.
constexpr TCompileTemplate RuntimePackage(const char* name) {
    return {{{"LibD", Ver, "\\", name, Ver, ".dpk"}}, TStepPlatform::Any, true, false, {}};
}
constexpr TCompileTemplate DesignTimePackage(const char* name, std::string_view description) {
    return {{{"LibD", Ver, "\\", name, Ver, ".dpk"}}, TStepPlatform::X32, false, true, description};
}

// A pack gathers its files from its folder below the library folder and below
// "Source", then the language's units, and builds its two packages.
template <std::size_t Length> using TGroupSteps = std::array<TStepTemplate, Length>;

constexpr TGroupSteps<6> Pack(TTextTemplate libraryFolder, TTextTemplate sourceFolder,
                              const char* runtime, const char* designTime,
                              std::string_view description) {
    return {Copy(libraryFolder, LibraryFolder, TFileSetKind::AllExcept, BuildOutputs),
            Copy(sourceFolder, LibraryFolder, TFileSetKind::AllExcept, BuildOutputs),
            LanguageUnitsTo(LibraryFolder),
            LanguageUnitsTo({{"Source\\"}}),
            RuntimePackage(runtime),
            DesignTimePackage(designTime, description)};
}

constexpr TGroupSteps<6> ExportPack =
    Pack({{"LibD", Ver, "\\ExportPack\\"}}, {{"Source\\ExportPack\\"}}, "FMXpvxed", "dclFMXpvxed",
         "Vantrel FMX Export Pack");
constexpr TGroupSteps<6> ChartPack =
    Pack({{"LibD", Ver, "\\ChartPack\\"}}, {{"Source\\ChartPack\\"}}, "FMXpvxcd", "dclFMXpvxcd",
         "Vantrel FMX Chart Pack");
constexpr TGroupSteps<6> TabrixPack =
    Pack({{"LibD", Ver, "\\PrintPack\\"}}, {{"Source\\PrintPack\\"}}, "FMXpvxpd", "dclFMXpvxpd",
         "Vantrel FMX Tabrix Pack");
constexpr TGroupSteps<6> TabrixChartPack =
    Pack({{"LibD", Ver, "\\PrintPack\\"}}, {{"Source\\PrintPack\\"}}, "FMXpvxpTeed",
         "dclFMXpvxpTeed", "Vantrel FMX Chart Tabrix Pack");
// The main package takes the language's units first, and all of "Source".
constexpr TGroupSteps<5> MainPack{
    LanguageUnitsTo(LibraryFolder), LanguageUnitsTo({{"Source\\"}}),
    Copy({{"Source"}}, LibraryFolder, TFileSetKind::AllExcept, BuildOutputs),
    RuntimePackage("FMXpvxd"), DesignTimePackage("dclFMXpvxd", "Vantrel FMX")};

std::span<const TStepTemplate> Templates(TPackageGroup group) {
    switch (group) {
    case TPackageGroup::ExportPack:
        return ExportPack;
    case TPackageGroup::ChartPack:
        return ChartPack;
    case TPackageGroup::TabrixPack:
        return TabrixPack;
    case TPackageGroup::TabrixChartPack:
        return TabrixChartPack;
    case TPackageGroup::Main:
        break;
    }
    return MainPack;
}

// --- Expansion ---

std::string Expand(const TTextTemplate& text, const TScriptValues& values) {
    std::string expanded;
    for (const TTextPiece& piece : text.Pieces) {
        switch (piece.Value) {
        case TScriptValue::Text:
            expanded += piece.Text;
            break;
        case TScriptValue::Language:
            expanded += values.Language;
            break;
        case TScriptValue::CompilerNumber:
            expanded += std::to_string(values.CompilerNumber);
            break;
        }
    }
    return expanded;
}

TFileSetStep Expand(const TFileSetTemplate& step, const TScriptValues& values) {
    return {Expand(step.From, values),
            Expand(step.To, values),
            step.Kind,
            std::string(step.Files),
            step.Backups,
            step.HeadersAndObjects};
}

struct TStepExpansion {
    const TScriptValues& Values;

    TRunStep operator()(const TCopyTemplate& step) const { return TCopyStep{Expand(step, Values)}; }
    TRunStep operator()(const TDeleteTemplate& step) const {
        return TDeleteStep{Expand(step, Values)};
    }
    TRunStep operator()(const TCompileTemplate& step) const {
        return TCompileStep{Expand(step.File, Values),
                            "delphi" + std::to_string(Values.CompilerNumber),
                            step.Builds,
                            step.ToSystemFolder,
                            step.Install,
                            std::string(step.Description)};
    }
};

} // namespace

std::vector<TRunStep> GroupSteps(TPackageGroup group, const TScriptValues& values) {
    std::vector<TRunStep> steps;
    for (const TStepTemplate& step : Templates(group))
        steps.push_back(std::visit(TStepExpansion{values}, step));
    return steps;
}
