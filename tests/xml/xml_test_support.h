#pragma once

// Shared helpers of the XML library's tests: documents from text, a compact
// dump of an element tree, and a fixture with a temporary folder per test.

#include "tests/support/binary_file.h"
#include "tests/support/temp_folder.h"
#include "xml/tbxXML.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

// "<?xml version="1.0"?>" followed by the body.
std::string WithDeclaration(const std::string& body);

// Loads the text from an in-memory stream; with partial loading the document
// keeps the stream.
void LoadText(TtbxXMLDocument& document, const std::string& text, bool allowPartialLoading);

std::string SaveText(TtbxXMLDocument& document);

// A new last child of the parent with the name.
TtbxXMLItem* AddChild(TtbxXMLItem& parent, std::string name);

// name[attrText]{~pos when deferred}(child,child...): one line for a subtree.
std::string Dump(const TtbxXMLItem& item);

// A fresh folder for each test, removed afterwards.
class TempFolderTest : public ::testing::Test {
  protected:
    // The path of a file in the folder, as the OS takes it.
    std::string PathOf(const std::string& name) const;

    TempFolder Temp;
    const std::filesystem::path Folder{Temp.Path()};
};
