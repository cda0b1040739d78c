/*
 * Checks loading and saving of whole documents, with attention to who owns the source stream and
 * when it is freed. With partial loading, elements marked ld="0" stay deferred: the document keeps
 * its source and reads their content from it later, by position. SaveToFile therefore has to read
 * from the old source, write the file, and then take the written bytes as its new source. The
 * tests follow that chain through reloads, repeated saves and failures, mostly by comparing the
 * file's bytes and the Dump of the tree.
 */
#include "tests/xml/xml_test_support.h"

namespace {

// What a save puts first, whatever declaration the loaded text had; it is 38 characters long,
// which the positions expected below depend on.
const std::string Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// Tells whether it has been freed.
class WatchedStream : public TtbxMemoryStream {
  public:
    WatchedStream(std::string bytes, bool& freed)
        : TtbxMemoryStream(std::move(bytes)), Freed(freed) {}
    ~WatchedStream() override { Freed = true; }
    // A reference to the test's own flag, which must outlive the stream; the tests declare it
    // before the document that owns the stream.
    bool& Freed;
};

TEST(Document, StartsWithAnEmptyRoot) {
    TtbxXMLDocument document;
    EXPECT_EQ(Dump(*document.Root()), "");
    EXPECT_FALSE(document.AutoIndent);
    EXPECT_EQ(document.SourceStream(), nullptr);
    // The root has neither name nor children, so it is written as a self-closing tag around an
    // empty name.
    EXPECT_EQ(SaveText(document), Declaration + "</>");
}

TEST(Document, LoadingFromAStreamWithoutPartialLoadingLeavesItToTheCaller) {
    TtbxMemoryStream stream(WithDeclaration("<r><g a=\"1\" ld=\"0\"><x/></g></r>"));
    TtbxXMLItem* root;
    {
        TtbxXMLDocument document;
        root = document.Root();
        document.LoadFromStream(stream);
        // Loading refills the same root object, so a pointer to the root taken before the load
        // stays valid.
        EXPECT_EQ(document.Root(), root);
        EXPECT_EQ(document.SourceStream(), nullptr);
        // Without partial loading the ld mark defers nothing: x is read at once, and the mark does
        // not stay in the attribute text.
        EXPECT_EQ(Dump(*root), "r(g[a=\"1\"](x))");
    }
    // The document is gone by now; the stream still belongs to this function and can be used.
    EXPECT_NO_THROW(stream.SetPosition(0));
}

TEST(Document, WithPartialLoadingTheDocumentFreesItsSourceAtTheNextLoad) {
    bool freed = false;
    TtbxXMLDocument document;
    // Handing over a unique_ptr makes the document the owner; the stream has to stay alive after
    // the load even though this text has nothing to defer.
    document.LoadFromStream(std::make_unique<WatchedStream>(WithDeclaration("<r/>"), freed), true);
    EXPECT_NE(document.SourceStream(), nullptr);
    EXPECT_FALSE(freed);
    LoadText(document, WithDeclaration("<s/>"), false);
    EXPECT_TRUE(freed);
    EXPECT_EQ(document.SourceStream(), nullptr);
}

TEST(Document, WithPartialLoadingTheDocumentFreesItsSourceWhenDestroyed) {
    bool freed = false;
    {
        TtbxXMLDocument document;
        document.LoadFromStream(std::make_unique<WatchedStream>(WithDeclaration("<r/>"), freed),
                                true);
    }
    EXPECT_TRUE(freed);
}

TEST(Document, AFailedLoadHoldsNoSource) {
    bool freed = false;
    TtbxXMLDocument document;
    // The text has no XML declaration, which is enough to make it invalid. Ownership has already
    // passed to the document, so the failed load must free the stream itself.
    EXPECT_THROW(document.LoadFromStream(std::make_unique<WatchedStream>("<r/>", freed), true),
                 TtbxInvalidXMLException);
    EXPECT_TRUE(freed);
    EXPECT_EQ(document.SourceStream(), nullptr);
}

TEST(Document, LoadingFillsTheRootAnew) {
    TtbxXMLDocument document;
    LoadText(document, WithDeclaration("<r a=\"1\" ld=\"0\"><x/></r>"), true);
    ASSERT_TRUE(document.Root()->Deferred);
    // The root was deferred with an attribute; the second load has to clear that state as well as
    // the children, or s would keep a="1" or be read from the old source.
    LoadText(document, WithDeclaration("<s><y/></s>"), true);
    EXPECT_EQ(Dump(*document.Root()), "s(y)");
    EXPECT_TRUE(document.Root()->Loaded);
    EXPECT_EQ(SaveText(document), Declaration + "<s><y/></s>");
}

TEST(Document, LoadingTheHeldSourceAgainKeepsItAliveForTheLoad) {
    TtbxXMLDocument document;
    LoadText(document, WithDeclaration("<r><x/></r>"), true);
    TtbxStream& source = *document.SourceStream();
    // The first load has moved the position, so the stream is rewound to be read from its start.
    source.SetPosition(0);
    // The argument is the stream the document itself owns. Freeing the old source at the start of
    // the load, as a new load otherwise could, would leave the parser reading freed memory.
    document.LoadFromStream(source);
    EXPECT_EQ(Dump(*document.Root()), "r(x)");
    EXPECT_EQ(document.SourceStream(), nullptr);
}

TEST(Document, TheConvertersDocumentIsSavedAsExpected) {
    TtbxXMLDocument document;
    document.AutoIndent = true;
    TtbxXMLItem* root = document.Root();
    root->Name = "Resources";
    root->SetAttr("CodePage", "1251");
    TtbxXMLItem* item = root->Add();
    item->Name = "StrRes";
    item->SetAttr("Name", "SHello");
    item->SetAttr("Text", "Line 1\r\nsays \"<hi>\" & more");
    // Line breaks inside the value are written as &#13;&#10;, so they stay apart from the CRLF
    // pairs that AutoIndent puts between the tags.
    EXPECT_EQ(SaveText(document),
              Declaration +
                  "\r\n<Resources CodePage=\"1251\">\r\n"
                  "  <StrRes Name=\"SHello\" Text=\"Line 1&#13;&#10;says &#34;&#60;hi&#62;&#34; "
                  "&#38; more\"/>\r\n</Resources>\r\n");
}

class DocumentFileTest : public TempFolderTest {};

TEST_F(DocumentFileTest, SaveToFileWritesTheFileAndMirrorsIt) {
    const std::string name = PathOf("a.xml");
    TtbxXMLDocument document;
    document.Root()->Name = "Resources";
    document.Root()->SetAttr("CodePage", "0");
    document.SaveToFile(name);
    EXPECT_EQ(ReadBinaryFile(name), Declaration + "<Resources CodePage=\"0\"/>");
    EXPECT_EQ(FolderNames(Folder), std::vector<std::string>{"a.xml"});
    // After the save the source is a memory stream with the file's bytes, so later reads of
    // deferred elements do not depend on the file.
    auto* source = dynamic_cast<TtbxMemoryStream*>(document.SourceStream());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Bytes(), ReadBinaryFile(name));
    EXPECT_EQ(Dump(*document.Root()), "Resources[CodePage=\"0\"]");
}

// The file is written in large pieces: one of several pieces holds the same
// bytes as a save to memory, and reads back whole.
TEST_F(DocumentFileTest, ALargeSaveToFileWritesWhatASaveToMemoryWrites) {
    const std::string name = PathOf("large.xml");
    TtbxXMLDocument document;
    document.AutoIndent = true;
    document.Root()->Name = "Resources";
    // Each element takes about 52 bytes once escaped and indented, so 30000 of them give some 1.5
    // million bytes, past the 1048576 that the check below asks for.
    for (int i = 0; i < 30000; ++i) {
        TtbxXMLItem* const item = document.Root()->Add();
        item->Name = "StrRes";
        item->SetAttr("Text", "line " + std::to_string(i) + " <&> text");
    }
    TtbxMemoryStream memory;
    document.SaveToStream(memory);
    ASSERT_GT(memory.Bytes().size(), std::size_t{1} << 20);
    document.SaveToFile(name);
    EXPECT_EQ(ReadBinaryFile(name), memory.Bytes());
    EXPECT_EQ(document.Root()->Count(), 30000);
}

TEST_F(DocumentFileTest, SaveToFileReplacesAnExistingFile) {
    const std::string name = PathOf("a.xml");
    // The old content is longer than the new, so writing over it without cutting the file would
    // leave a tail that the comparison catches.
    WriteBinaryFile(name, "old content that is longer than the new one, much longer indeed");
    TtbxXMLDocument document;
    document.Root()->Name = "n";
    document.SaveToFile(name);
    EXPECT_EQ(ReadBinaryFile(name), Declaration + "<n/>");
    EXPECT_EQ(FolderNames(Folder), std::vector<std::string>{"a.xml"});
}

TEST_F(DocumentFileTest, SavingOverTheLoadedFileKeepsItsDeferredElements) {
    const std::string name = PathOf("doc.xml");
    WriteBinaryFile(name,
                    WithDeclaration("<r>\r\n <g a=\"1\" ld=\"0\"><x/><y b=\"2\"/></g>\r\n</r>"));
    TtbxXMLDocument document;
    document.LoadFromFile(name);
    EXPECT_EQ(Dump(*document.Root()), "r(g[a=\"1\"]~24)");
    document.Root()->Add()->Name = "new";
    document.SaveToFile(name);
    EXPECT_EQ(ReadBinaryFile(name),
              Declaration + "<r><g a=\"1\" ld=\"0\"><x/><y b=\"2\"/></g><new/></r>");
    // Deferred elements now refer to positions in the new content.
    EXPECT_EQ(Dump(*document.Root()), "r(g[a=\"1\"]~41,new)");
    // A second save reads g through its new position, which would fail or give other bytes if the
    // position and the source had not been changed together.
    document.SaveToFile(name);
    EXPECT_EQ(ReadBinaryFile(name),
              Declaration + "<r><g a=\"1\" ld=\"0\"><x/><y b=\"2\"/></g><new/></r>");
}

// Whether the saved bytes read back as the document stands or not, after
// the save it holds what a load of the file gives.
TEST_F(DocumentFileTest, AfterSaveToFileTheDocumentIsWhatTheFileLoadsAs) {
    const std::string name = PathOf("a.xml");
    const auto mirrors = [&](TtbxXMLDocument& document) {
        document.SaveToFile(name);
        // A fresh document gives the reference; comparing with the tree as it was before the save
        // would miss what reading changes.
        TtbxXMLDocument loaded;
        loaded.LoadFromFile(name);
        EXPECT_EQ(Dump(*document.Root()), Dump(*loaded.Root()));
        EXPECT_EQ(dynamic_cast<TtbxMemoryStream&>(*document.SourceStream()).Bytes(),
                  ReadBinaryFile(name));
    };
    TtbxXMLDocument document;
    document.AutoIndent = true;
    LoadText(document, WithDeclaration("<r a=\"1\"><x/></r>"), true);
    AddChild(*document.Root(), "y")->SetAttr("c", "<&>");
    mirrors(document);
    // Read back apart from what it was: a text between tags is dropped, an
    // attribute text's leading space too, and a marked element is deferred.
    document.Root()->Items(1)->Value = "v";
    mirrors(document);
    EXPECT_EQ(document.Root()->Items(1)->Value, "");
    document.Root()->Items(1)->AttrText = " b=\"2\"";
    mirrors(document);
    AddChild(*document.Root(), "g")->AttrText = "c=\"3\" ld=\"0\"";
    AddChild(*document.Root()->Items(2), "z");
    mirrors(document);
    // The element was built in memory with its child loaded; the save alone has turned it into a
    // deferred one.
    EXPECT_TRUE(document.Root()->Items(2)->Deferred);
}

// The buffer one save was written into serves a later one only once the
// document that saved first has let go of its bytes.
TEST_F(DocumentFileTest, DocumentsSavedInTurnKeepTheirOwnBytes) {
    const auto saved = [](const TtbxXMLDocument& document) {
        // The lambda returns a copy of the bytes, so the comparison does not hold on to the
        // stream.
        return dynamic_cast<TtbxMemoryStream&>(*document.SourceStream()).Bytes();
    };
    auto first = std::make_unique<TtbxXMLDocument>();
    first->Root()->Name = "first";
    first->SaveToFile(PathOf("first.xml"));
    TtbxXMLDocument second;
    second.Root()->Name = "second";
    second.SaveToFile(PathOf("second.xml"));
    EXPECT_EQ(saved(*first), Declaration + "<first/>");
    // Only now may the buffer of the first document be used again. The third save could take it,
    // while the second document is still alive and must keep its own bytes.
    first.reset();
    TtbxXMLDocument third;
    third.Root()->Name = "third";
    third.SaveToFile(PathOf("third.xml"));
    EXPECT_EQ(saved(second), Declaration + "<second/>");
    EXPECT_EQ(saved(third), Declaration + "<third/>");
    EXPECT_EQ(ReadBinaryFile(PathOf("third.xml")), Declaration + "<third/>");
}

TEST_F(DocumentFileTest, LoadFromFileOfAMissingFileRaisesAFileError) {
    TtbxXMLDocument document;
    try {
        document.LoadFromFile(PathOf("missing.xml"));
        FAIL() << "no error";
    } catch (const EFileError& error) {
        EXPECT_NE(std::string(error.what()).find("missing.xml"), std::string::npos);
    }
    // A failed open leaves no half-set source behind.
    EXPECT_EQ(document.SourceStream(), nullptr);
}

TEST_F(DocumentFileTest, LoadFromFileOfAFolderRaisesAFileError) {
    TtbxXMLDocument document;
    EXPECT_THROW(document.LoadFromFile(Folder.string()), EFileError);
}

// Where the file cannot be written, in a missing folder or with a folder in
// its place, nothing is left beside it and the document holds what it was to
// write: a deferred element stays readable and the document can be saved again.
TEST_F(DocumentFileTest, AFileThatCannotBeWrittenRaisesAndTheDocumentKeepsItsContent) {
    // The folder inside makes "taken" non-empty, so it cannot simply be removed to make room for
    // the file.
    std::filesystem::create_directories(Folder / "taken" / "inside");
    for (const std::string name : {"no-such-folder/a.xml", "taken"}) {
        SCOPED_TRACE(name);
        TtbxXMLDocument document;
        LoadText(document, WithDeclaration("<r a=\"1\"><g ld=\"0\"><x/></g></r>"), true);
        EXPECT_THROW(document.SaveToFile(PathOf(name)), EFileError);
        EXPECT_EQ(FolderNames(Folder), std::vector<std::string>{"taken"});
        // Saving has to read the content of g, which shows that the failed save left the old
        // source and its positions in place.
        EXPECT_EQ(SaveText(document), Declaration + "<r a=\"1\"><g ld=\"0\"><x/></g></r>");
        document.SaveToFile(PathOf("b.xml"));
        EXPECT_EQ(ReadBinaryFile(PathOf("b.xml")), SaveText(document));
        // Removed so that the next round again finds only "taken" in the folder.
        std::filesystem::remove(PathOf("b.xml"));
    }
}

TEST_F(DocumentFileTest, AFailedWriteLeavesTheNamedFileAndNoTemporaryFile) {
    const std::string name = PathOf("a.xml");
    WriteBinaryFile(name, "old");
    TtbxXMLDocument document;
    const std::string text = WithDeclaration("<r><g  ld=\"0\"><x/></g></r>");
    LoadText(document, text, true);
    // The source changes under the document so that reading the deferred element fails.
    document.SourceStream()->SetPosition(static_cast<std::int64_t>(text.find("</g>")));
    // The four new bytes replace four old ones, so the rest of the source keeps its place and only
    // the closing tag of g no longer matches.
    document.SourceStream()->Write("</q>", 4);
    // The error comes from reading the source in the middle of the save, not from the file system,
    // so the type differs from that of a failed write.
    EXPECT_THROW(document.SaveToFile(name), TtbxInvalidXMLException);
    EXPECT_EQ(ReadBinaryFile(name), "old");
    EXPECT_EQ(FolderNames(Folder), std::vector<std::string>{"a.xml"});
}

} // namespace
