#include "engine/action_script.h"

void LoadScript(TtbxXMLDocument& document, std::string_view text) {
    TtbxMemoryStream stream{std::string(text)};
    document.LoadFromStream(stream);
}
