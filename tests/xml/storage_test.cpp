// Elements and texts of a document live in its storage: these cases free,
// reuse and move them the ways that could leave an element pointing at memory
// that another one has taken. Under the sanitizers a dangling one also fails.

#include "tests/xml/xml_test_support.h"

#include <string>

namespace {

// Children named c0, c1, ... each with an attribute text long enough to leave
// the small-string room, and with children of their own.
void AddChildren(TtbxXMLItem& parent, int count) {
    // Appended rather than joined with +, which GCC 12 warns about here.
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        TtbxXMLItem* child = AddChild(parent, std::string("c").append(number));
        child->SetAttr("Text", std::string("a text of child number ").append(number));
        child->Add()->Name = "leaf";
    }
}

TEST(DocumentStorage, ElementsMovedToAnotherDocumentOutliveTheirOwn) {
    TtbxXMLDocument target;
    {
        TtbxXMLDocument source;
        AddChildren(*source.Root(), 3000); // more than one block
        target.Root()->AddItem(source.Root()->Items(2999));
        target.Root()->AddItem(source.Root()->Items(0));
    }
    ASSERT_EQ(target.Root()->Count(), 2);
    EXPECT_EQ(Dump(*target.Root()->Items(0)), "c2999[Text=\"a text of child number 2999\"](leaf)");
    EXPECT_EQ(Dump(*target.Root()->Items(1)), "c0[Text=\"a text of child number 0\"](leaf)");
    target.Root()->Items(1)->SetAttr("Text", std::string(40000, 'x')); // grows past the blocks
    target.Root()->Items(1)->Add()->Name = "added after its document ended";
    EXPECT_EQ(target.Root()->Items(1)->GetAttr("Text"), std::string(40000, 'x'));
    EXPECT_EQ(target.Root()->Items(1)->Items(1)->Name, "added after its document ended");
}

TEST(DocumentStorage, ALoadKeepsElementsMovedOutOfTheDocument) {
    TtbxXMLDocument document;
    LoadText(document, WithDeclaration("<r><a k=\"1\"/><b k=\"2\"/></r>"), false);
    TtbxXMLItem keeper;
    keeper.AddItem(document.Root()->Items(1));
    LoadText(document, WithDeclaration("<s><c long=\"" + std::string(200, 'y') + "\"/></s>"),
             false);
    EXPECT_EQ(Dump(*keeper.Items(0)), "b[k=\"2\"]");
    EXPECT_EQ(document.Root()->Items(0)->GetAttr("long"), std::string(200, 'y'));
}

TEST(DocumentStorage, ElementsFreedOneByOneMakeRoomForNewOnes) {
    TtbxXMLDocument document;
    TtbxXMLItem& root = *document.Root();
    AddChildren(root, 10);
    for (int round = 0; round < 3; ++round) {
        delete root.Items(0);
        delete root.Items(root.Count() - 1);
        AddChildren(root, 2);
    }
    ASSERT_EQ(root.Count(), 10);
    EXPECT_EQ(Dump(*root.Items(0)), "c3[Text=\"a text of child number 3\"](leaf)");
    EXPECT_EQ(Dump(*root.Items(9)), "c1[Text=\"a text of child number 1\"](leaf)");
}

class DocumentStorageFile : public TempFolderTest {};

TEST_F(DocumentStorageFile, ASavedDocumentReadsBackWhatItHeld) {
    // Built, written and read back into the same storage, twice over.
    const std::string name = PathOf("doc.xml");
    TtbxXMLDocument document;
    document.Root()->Name = "r";
    for (int pass = 0; pass < 2; ++pass) {
        document.Root()->Clear();
        AddChildren(*document.Root(), 2000);
        document.SaveToFile(name);
        ASSERT_EQ(document.Root()->Count(), 2000);
        EXPECT_EQ(Dump(*document.Root()->Items(1999)),
                  "c1999[Text=\"a text of child number 1999\"](leaf)");
    }
}

} // namespace
