/*
 * Compares the exact bytes the writer gives for trees built by hand and for partially loaded ones.
 * The writer gathers its output and passes it to the stream once more than 4096 bytes are waiting,
 * so some cases use streams that record or refuse writes. A deferred element has no children in
 * memory: a save reads them from the document's source stream, writes them and drops them again,
 * so that stream must still be there and unchanged at save time.
 */
#include "tests/xml/xml_test_support.h"

#include <vector>

namespace {

// Builds the tree r[k="1"](c[n="2"], d(e)).
void BuildSample(TtbxXMLItem& r) {
    r.Name = "r";
    // Attribute text is kept raw, without the space after the name; the writer puts that in.
    r.AttrText = "k=\"1\"";
    TtbxXMLItem* c = r.Add();
    c->Name = "c";
    c->AttrText = "n=\"2\"";
    TtbxXMLItem* d = r.Add();
    d->Name = "d";
    d->Add()->Name = "e";
}

TEST(Writer, AutoIndentWritesOneElementPerLine) {
    TtbxXMLDocument document;
    BuildSample(*document.Root());
    document.AutoIndent = true;
    EXPECT_EQ(SaveText(document), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                  "<r k=\"1\">\r\n"
                                  "  <c n=\"2\"/>\r\n"
                                  "  <d>\r\n"
                                  "    <e/>\r\n"
                                  "  </d>\r\n"
                                  "</r>\r\n");
}

TEST(Writer, WithoutAutoIndentThePiecesFollowOneAnother) {
    TtbxXMLDocument document;
    BuildSample(*document.Root());
    EXPECT_EQ(SaveText(document), "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                  "<r k=\"1\"><c n=\"2\"/><d><e/></d></r>");
}

struct HeadCase {
    std::string AttrText;
    // Written as it stands: a reference such as &#60; is not escaped a second time.
    std::string Value;
    bool Deferred;
    std::string Written;
    friend void PrintTo(const HeadCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(c.AttrText);
    }
};

// Attribute text that already starts with a space gets no second one. A deferred element without
// attributes is written with two spaces before the marker, because the reader takes a marker after
// the name and a single space for an ordinary attribute.
class WriteItemHeadTest : public ::testing::TestWithParam<HeadCase> {};

TEST_P(WriteItemHeadTest, WritesAnElementWithoutChildren) {
    TtbxMemoryStream out;
    TtbxXMLItem item;
    item.Name = "n";
    item.AttrText = GetParam().AttrText;
    item.Value = GetParam().Value;
    item.Deferred = GetParam().Deferred;
    TtbxXMLWriter writer(out);
    // The bytes are compared while the writer still exists, so this call must itself pass
    // everything on to the stream. It writes no XML declaration.
    writer.WriteRootItem(&item);
    EXPECT_EQ(out.Bytes(), GetParam().Written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteItemHeadTest,
    ::testing::Values(HeadCase{"", "", false, "<n/>"},
                      HeadCase{"CodePage=\"0\"", "", false, "<n CodePage=\"0\"/>"},
                      HeadCase{" a=\"1\"", "", false, "<n a=\"1\"/>"},
                      HeadCase{"a=\"1\"", "x &#60; y", false, "<n a=\"1\">x &#60; y</n>"},
                      HeadCase{"a=\"1\"", "", true, "<n a=\"1\" ld=\"0\"/>"},
                      HeadCase{"", "", true, "<n  ld=\"0\"/>"},
                      HeadCase{"\xc3\xa4=\"\xe2\x82\xac\"", "", false,
                               "<n \xc3\xa4=\"\xe2\x82\xac\"/>"}));

TEST(Writer, AnElementWithChildrenDoesNotShowItsValue) {
    TtbxXMLDocument document;
    document.Root()->Name = "r";
    document.Root()->Value = "lost";
    document.Root()->Add()->Name = "c";
    EXPECT_EQ(SaveText(document), "<?xml version=\"1.0\" encoding=\"utf-8\"?><r><c/></r>");
}

// Attribute text ending in '/' (possible after the reader takes off a
// deferred-load marker) must not turn a start tag into an empty element.
TEST(Writer, AStartTagWhoseTextEndsInASlashReadsBackWithItsChildren) {
    for (const std::string attrText : {"a=\"1\"/", "a=\"1\"/ "}) {
        SCOPED_TRACE(attrText);
        TtbxXMLDocument document;
        document.Root()->Name = "r";
        // Followed directly by '>', the first text would end the tag in "/>", and the reader would
        // take r for an empty element and never reach c.
        document.Root()->AttrText = attrText;
        document.Root()->Add()->Name = "c";
        TtbxXMLDocument again;
        TtbxMemoryStream stream(SaveText(document));
        again.LoadFromStream(stream);
        ASSERT_EQ(again.Root()->Count(), 1);
        EXPECT_EQ(again.Root()->Items(0)->Name, "c");
        // From then on a save reads back as itself.
        const std::string saved = SaveText(again);
        TtbxXMLDocument third;
        TtbxMemoryStream savedStream(saved);
        third.LoadFromStream(savedStream);
        // Only the second and third saves are compared, since the first reload may change the
        // attribute text.
        EXPECT_EQ(SaveText(third), saved);
    }
}

// Counts the writes that reach the stream.
class RecordingStream : public TtbxMemoryStream {
  public:
    void Write(const void* buffer, std::size_t count) override {
        Writes.push_back(count);
        TtbxMemoryStream::Write(buffer, count);
    }
    std::vector<std::size_t> Writes;
};

TEST(Writer, FlushesOnlyAboveTheBufferSize) {
    RecordingStream out;
    TtbxXMLWriter writer(out);
    writer.WriteLine({});
    writer.WriteLine(std::string(4096, 'x'));
    // Exactly 4096 bytes are waiting here, and that is not yet enough for a write.
    EXPECT_TRUE(out.Writes.empty());
    writer.WriteLine("y");
    // The y makes it 4097, and all of it goes out in one write; the z then waits in an empty
    // buffer.
    EXPECT_EQ(out.Writes, std::vector<std::size_t>{4097});
    writer.WriteLine("z");
    EXPECT_EQ(out.Writes.size(), 1u);
    writer.FlushBuffer();
    writer.FlushBuffer();
    // The second flush found nothing waiting and made no write, not even one of zero bytes.
    EXPECT_EQ(out.Writes, (std::vector<std::size_t>{4097, 1}));
}

TEST(Writer, WritesALargeTreeInPiecesOfALittleMoreThanTheBufferSize) {
    TtbxXMLDocument document;
    document.Root()->Name = "Resources";
    for (int i = 0; i < 2000; ++i)
        document.Root()->Add()->SetAttr("Name", "item" + std::to_string(i));
    RecordingStream out;
    document.SaveToStream(out);
    ASSERT_GT(out.Writes.size(), 2u);
    // The last write is left out, as it holds whatever remained. The others go just past 4096, by
    // less than the length of the short piece that tipped them over.
    for (std::size_t i = 0; i + 1 < out.Writes.size(); ++i) {
        EXPECT_GT(out.Writes[i], 4096u);
        EXPECT_LT(out.Writes[i], 4200u);
    }
}

// Pieces shorter and longer than the writer's buffer, after it has gathered
// more or less: every byte arrives, in order.
TEST(Writer, LongPiecesArriveWhole) {
    for (const std::size_t size : {4000u, 4094u, 4095u, 4096u, 8190u, 8192u, 20000u}) {
        // With 0 elements before it, the long one starts after 45 bytes. With 60, whose attribute
        // values grow from 0 to 59 letters, it starts after 45 + 2550 = 2595, so the buffer is
        // partly full but has not been written yet.
        for (const int before : {0, 1, 60}) {
            SCOPED_TRACE(std::to_string(size) + " bytes after " + std::to_string(before));
            TtbxXMLDocument document;
            document.AutoIndent = true;
            document.Root()->Name = "r";
            std::string expected = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<r>\r\n";
            for (int i = 0; i < before; ++i) {
                TtbxXMLItem* item = document.Root()->Add();
                item->Name = "s";
                item->AttrText = "a=\"" + std::string(static_cast<std::size_t>(i), 'n') + "\"";
                expected += "  <s " + item->AttrText + "/>\r\n";
            }
            TtbxXMLItem* valued = document.Root()->Add();
            // The name is written twice, in the start and the end tag, so three long pieces follow
            // one another.
            valued->Name = std::string(size, 'v');
            valued->Value = std::string(size, 'x');
            expected += "  <" + valued->Name + ">" + valued->Value + "</" + valued->Name + ">\r\n";
            document.Root()->Add()->Name = "e";
            expected += "  <e/>\r\n</r>\r\n";
            EXPECT_EQ(SaveText(document), expected);
        }
    }
}

// The marker of k needs two spaces before it because k has no attributes; with one space k would
// load in full.
const std::string DeferredText = WithDeclaration(
    "<r><g a=\"1\" ld=\"0\"><x q=\"&#34;\"/><y><z/></y></g><k  ld=\"0\"><m/></k></r>");

TEST(Writer, DeferredElementsAreWrittenInFullAndStayDeferred) {
    TtbxXMLDocument document;
    LoadText(document, DeferredText, true);
    const std::string before = Dump(*document.Root());
    // The number after ~ is where the start tag begins in the source: 21 bytes of declaration and
    // 3 of "<r>" put g at 24, and the 45 bytes of g put k at 69.
    EXPECT_EQ(before, "r(g[a=\"1\"]~24,k~69)");
    EXPECT_EQ(SaveText(document),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><r><g a=\"1\" ld=\"0\"><x q=\"&#34;\"/>"
              "<y><z/></y></g><k  ld=\"0\"><m/></k></r>");
    // The save had to read the children of g and k to write them, yet the tree is as before: no
    // children, and the same source positions.
    EXPECT_EQ(Dump(*document.Root()), before);
    EXPECT_FALSE(document.Root()->Items(0)->Loaded);
}

TEST(Writer, ASavedDeferredElementIsDeferredAgainWhenRead) {
    TtbxXMLDocument document;
    LoadText(document, DeferredText, true);
    TtbxXMLDocument copy;
    LoadText(copy, SaveText(document), true);
    // The saved declaration is 38 bytes long, not 21, so both positions move on by 17.
    EXPECT_EQ(Dump(*copy.Root()), "r(g[a=\"1\"]~41,k~86)");
    TtbxXMLDocument full;
    LoadText(full, SaveText(document), false);
    EXPECT_EQ(Dump(*full.Root()), "r(g[a=\"1\"](x[q=\"&#34;\"],y(z)),k(m))");
}

// To write o, its content is read in full, without deferring anything inside. That takes the
// marker off i and leaves i an ordinary element, so only o gets a marker again.
TEST(Writer, ADeferredElementInsideADeferredOneLosesItsMarker) {
    TtbxXMLDocument document;
    LoadText(document, WithDeclaration("<r><o  ld=\"0\"><i a=\"1\" ld=\"0\"><x/></i></o></r>"),
             true);
    EXPECT_EQ(SaveText(document), "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                  "<r><o  ld=\"0\"><i a=\"1\"><x/></i></o></r>");
}

TEST(Writer, AFailedRereadLeavesTheElementDeferred) {
    const std::string text = WithDeclaration("<r><g a=\"1\" ld=\"0\"><x/><y/></g></r>");
    TtbxXMLDocument document;
    LoadText(document, text, true);
    TtbxXMLItem& g = *document.Root()->Items(0);
    // The source changes under the document: the end tag no longer matches.
    document.SourceStream()->SetPosition(static_cast<std::int64_t>(text.find("</g>") + 2));
    // The offset 2 skips "</", so the end tag becomes "</q>". The first load has already passed
    // it, and the mismatch shows only when the save reads g again.
    document.SourceStream()->Write("q", 1);
    EXPECT_THROW(SaveText(document), TtbxInvalidXMLException);
    // The x and y read before the bad end tag must not stay behind as children.
    EXPECT_EQ(g.Count(), 0);
    EXPECT_FALSE(g.Loaded);
}

// A stream whose every write fails.
class FailingStream : public TtbxMemoryStream {
  public:
    void Write(const void*, std::size_t) override { throw EFileError("disk full"); }
};

TEST(Writer, AFailedWriteLeavesDeferredElementsOutOfMemory) {
    TtbxXMLDocument document;
    // The 1000 children take 11890 bytes, well above the 4096 the writer holds back, so the write
    // fails in the middle of g, while its children are in memory, and not just at the final flush.
    std::string body = "<r><g a=\"1\" ld=\"0\">";
    for (int i = 0; i < 1000; ++i)
        body += "<c n=\"" + std::to_string(i) + "\"/>";
    LoadText(document, WithDeclaration(body + "</g></r>"), true);
    FailingStream out;
    EXPECT_THROW(document.SaveToStream(out), EFileError);
    EXPECT_EQ(document.Root()->Items(0)->Count(), 0);
    EXPECT_FALSE(document.Root()->Items(0)->Loaded);
}

} // namespace
