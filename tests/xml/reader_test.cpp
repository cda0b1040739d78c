#include "tests/xml/xml_test_support.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

struct ReadCase {
    std::string Text; // the whole stream
    std::string Tree; // Dump of the root after loading everything
    friend void PrintTo(const ReadCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(c.Text);
    }
};

class ReaderTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReaderTest, ReadsTheTree) {
    TtbxXMLDocument document;
    LoadText(document, GetParam().Text, false);
    EXPECT_EQ(Dump(*document.Root()), GetParam().Tree);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderTest,
    ::testing::Values(
        // What stands before the declaration is skipped.
        ReadCase{"\xEF\xBB\xBF \r\n<!-- note --><?xml version=\"1.0\"?><r/>", "r"},
        // The wizard's script form.
        ReadCase{"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<pvx>\r\n  <main>\r\n"
                 "    <action name=\"copy\" from=\"Res\\%LANG%\\\" />\r\n"
                 "    <action name=\"compile\"/>\r\n  </main>\r\n  <chart>\r\n  </chart>\r\n"
                 "</pvx>\r\n",
                 "pvx(main(action[name=\"copy\" from=\"Res\\%LANG%\\\" ],action[name=\"compile\"]),"
                 "chart)"},
        ReadCase{WithDeclaration("<a>hello</a>"), "a"},
        ReadCase{WithDeclaration("<a><b></B></A>"), "a(b)"},
        // Missing end tags at the end of the data are accepted.
        ReadCase{WithDeclaration("<r><a><b/>"), "r(a(b))"}, ReadCase{WithDeclaration("<a />"), "a"},
        ReadCase{WithDeclaration("<a b=\"1\" />"), "a[b=\"1\" ]"},
        ReadCase{WithDeclaration("<a/ b=\"1\">"), "a[b=\"1\"]"},
        ReadCase{WithDeclaration("<a b=\"1\"  ></a>"), "a[b=\"1\" ]"},
        ReadCase{WithDeclaration("<a\tb=\"1\"/>"), "a\tb=\"1\""},
        ReadCase{WithDeclaration("<a\r\nb=\"1\"/>"), "a\r\nb=\"1\""},
        // A '>' in a value ends the tag there.
        ReadCase{WithDeclaration("<a b=\">\"></a>"), "a[b=\"]"},
        // "--->" does not end a comment; five dashes do.
        ReadCase{WithDeclaration("<r><!-- x ---><n/> --><c/><!-- y -----><d/></r>"), "r(c,d)"},
        ReadCase{WithDeclaration("<r><!----><c/></r>"), "r(c)"},
        ReadCase{WithDeclaration("<r><!--><c/></r>"), "r"}, // the comment never ends
        ReadCase{WithDeclaration("<r><!-- unterminated <x/>"), "r"},
        // An empty tag ends the open element without a name check.
        ReadCase{WithDeclaration("<r><a><x/><></r>"), "r(a(x))"},
        ReadCase{WithDeclaration("<r><a>< b></r>"), "r(a)"},
        // The root takes an end tag, or nothing.
        ReadCase{WithDeclaration("</x>"), "/x"}, ReadCase{WithDeclaration(""), ""},
        ReadCase{WithDeclaration("text only"), ""},
        // Anything after the root element is not looked at.
        ReadCase{WithDeclaration("<r/><s><</s>"), "r"},
        // Without partial loading the marker is only taken out.
        ReadCase{WithDeclaration("<g a=\"1\" ld=\"0\"><x/></g>"), "g[a=\"1\"](x)"},
        ReadCase{WithDeclaration("<g a=\"1\" LD=\"0\" b=\"2\"><x/></g>"), "g[a=\"1\" b=\"2\"](x)"},
        ReadCase{WithDeclaration("<g a=\"1\" ld=\"0\"/>"), "g[a=\"1\" ld=\"0\"]"}));

class ReaderErrorTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ReaderErrorTest, RaisesInvalidFileFormat) {
    TtbxXMLDocument document;
    try {
        LoadText(document, GetParam(), false);
        FAIL() << "no error";
    } catch (const TtbxInvalidXMLException& error) {
        EXPECT_STREQ(error.what(), "Invalid file format");
    }
    EXPECT_EQ(document.SourceStream(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderErrorTest,
    ::testing::Values("", "no tag at all", "<r/>", "<?XML version=\"1.0\"?><r/>", "<?xml",
                      "<!-- <?xml?> -->", WithDeclaration("<a"), WithDeclaration("<a b=\"1\" "),
                      WithDeclaration("<a<b>"), WithDeclaration("<a b=\"<\"/>"),
                      WithDeclaration("<a></b>"), WithDeclaration("<a><b></a></b>"),
                      WithDeclaration("<r><?pi x?></r>"), WithDeclaration("<r><!DOCTYPE r></r>"),
                      WithDeclaration("<r><![CDATA[x]]></r>")));

// Bytes told apart from a tree without a load: the tree is what the first
// text loads as with partial loading, the bytes the second text.
struct ReadsAsCase {
    std::string Tree;
    std::string Bytes;
    bool Same;
    friend void PrintTo(const ReadsAsCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(c.Bytes);
    }
};

class ReadsAsTest : public ::testing::TestWithParam<ReadsAsCase> {};

bool ReadsAs(const std::string& bytes, const TtbxXMLItem& item) {
    TtbxMemoryStream stream(WithDeclaration(bytes));
    TtbxXMLReader reader(stream);
    reader.ReadHeader();
    return reader.ReadsAs(item);
}

TEST_P(ReadsAsTest, TellsWhetherTheBytesLoadAsTheTree) {
    TtbxXMLDocument document;
    LoadText(document, WithDeclaration(GetParam().Tree), true);
    EXPECT_EQ(ReadsAs(GetParam().Bytes, *document.Root()), GetParam().Same);
}

const std::string Tree = "<r a=\"1\"><x/><y b=\"2\"><z/></y></r>";

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadsAsTest,
    ::testing::Values(
        ReadsAsCase{Tree, Tree, true},
        // Text between tags is dropped, end tags match in any letter case, and
        // missing ones at the end of the data are accepted, as in a load.
        ReadsAsCase{Tree, "<r a=\"1\">\r\n  <x/> t\r\n  <y b=\"2\"><z/></Y>\r\n</R>\r\n", true},
        ReadsAsCase{Tree, "<r a=\"1\"><x/><y b=\"2\"><z/>", true},
        ReadsAsCase{"<r><x></x></r>", "<r><x/></r>", true}, ReadsAsCase{"<r/>", "<r></r>", true},
        ReadsAsCase{Tree, "<r a=\"1\"><x/><y b=\"2\"><z/></y><w/></r>", false},
        ReadsAsCase{Tree, "<r a=\"1\"><x/><y b=\"2\"></y></r>", false},
        ReadsAsCase{Tree, "<r a=\"1\"><x/><y b=\"3\"><z/></y></r>", false},
        ReadsAsCase{Tree, "<r a=\"1\"><x/><Y b=\"2\"><z/></y></r>", false},
        ReadsAsCase{Tree, "<r a=\"1\"><x><z/></x><y b=\"2\"></y></r>", false},
        ReadsAsCase{Tree, "<r a=\"1\"><x/><y b=\"2\"><z/></x></r>", false},
        ReadsAsCase{Tree, "<r a=\"1\"><x/><y b=\"2\"><z", false},
        ReadsAsCase{"<r/>", "</r>", false},
        // A marked element with children is deferred by a load; an empty one
        // keeps its marker as an attribute.
        ReadsAsCase{"<r><g a=\"1\" ld=\"0\"><x/></g></r>", "<r><g a=\"1\" ld=\"0\"><x/></g></r>",
                    false},
        ReadsAsCase{"<r><g a=\"1\" ld=\"0\"><x/></g></r>", "<r><g a=\"1\"/></r>", false},
        ReadsAsCase{"<r><g a=\"1\" ld=\"0\"/></r>", "<r><g a=\"1\" ld=\"0\"/></r>", true},
        ReadsAsCase{"<r><g a=\"1\" ld=\"0\"/></r>", "<r><g a=\"1\" ld=\"0\"></g></r>", false}));

// Elements set by hand between two plain ones, saved as the writer writes
// them: the bytes read as the tree exactly when a load of them gives the
// tree. The texts hold what a tag cannot carry as it stands, at every place
// around the sixteen-byte groups in which tags are compared.
TEST(Reader, ReadsAsAgreesWithALoadOfTheWrittenBytes) {
    std::vector<std::pair<std::string, std::string>> elements{{"x", "a=\"1\""},
                                                              {"x/", "a=\"1\""},
                                                              {"x y", "a=\"1\""},
                                                              {"!--x", "a=\"1\""},
                                                              {"!-", "a=\"1\""},
                                                              {"/x", "a=\"1\""},
                                                              {"x>", "a=\"1\""},
                                                              {"x<", "a=\"1\""},
                                                              {"x", " a=\"1\""},
                                                              {"x", "a=\"1\" "},
                                                              {"x", "a=\"1\"/"},
                                                              {"x", "a=\"1\"/ "},
                                                              {"x", "a"},
                                                              {"x", ""},
                                                              {"x", "ld=\"0\""},
                                                              {"x", "a=\"1\" ld=\"0\""},
                                                              {"x", "a=\"1\" LD=\"0\""}};
    for (std::size_t place = 0; place < 40; ++place)
        for (const char hostile : {'<', '>'}) {
            std::string value(40, 'v');
            value[place] = hostile;
            elements.emplace_back("x", "a=\"" + value + "\"");
            elements.emplace_back(std::string(place + 1, 'n') + hostile, "a=\"1\"");
        }
    for (const auto& [name, attrText] : elements) {
        TtbxXMLDocument document;
        document.Root()->Name = "r";
        AddChild(*document.Root(), "p")->AttrText = "b=\"2\"";
        TtbxXMLItem* const element = AddChild(*document.Root(), name);
        element->AttrText = attrText;
        AddChild(*document.Root(), "q")->AttrText = "c=\"3\"";
        const std::string bytes = SaveText(document);
        TtbxXMLDocument loaded;
        const bool loads = [&] {
            try {
                LoadText(loaded, bytes, true);
                return true;
            } catch (const TtbxInvalidXMLException&) {
                return false;
            }
        }();
        TtbxMemoryStream stream(bytes);
        TtbxXMLReader reader(stream);
        reader.ReadHeader();
        EXPECT_EQ(reader.ReadsAs(*document.Root()),
                  loads && Dump(*loaded.Root()) == Dump(*document.Root()))
            << name << " " << attrText;
    }
}

// Bytes that differ from the tree in one byte of a tag, at every place.
TEST(Reader, ReadsAsTellsEachChangedByte) {
    const std::string value = "a=\"" + std::string(40, 'v') + "\"";
    TtbxXMLDocument document;
    LoadText(document, WithDeclaration("<r><x " + value + "/><x " + value + "/></r>"), true);
    for (std::size_t place = 0; place < value.size(); ++place) {
        std::string changed = value;
        changed[place] = 'w';
        EXPECT_FALSE(ReadsAs("<r><x " + value + "/><x " + changed + "/></r>", *document.Root()))
            << place;
    }
    EXPECT_FALSE(ReadsAs("<r><x " + value + "/><y " + value + "/></r>", *document.Root()));
    EXPECT_FALSE(ReadsAs("<r><x " + value + "/><x " + value + "></r>", *document.Root()));
    EXPECT_FALSE(ReadsAs("<r><x " + value + "/><x " + value + "/", *document.Root()));
}

// What a load never gives: a value, a position, a deferred or unloaded element.
TEST(Reader, ReadsAsTellsWhatALoadNeverGives) {
    const std::vector<std::pair<std::string, std::function<void(TtbxXMLItem&)>>> changes{
        {"<r><x>v</x></r>", [](TtbxXMLItem& x) { x.Value.push_back('v'); }},
        {"<r><x/></r>", [](TtbxXMLItem& x) { x.SetSourcePos(5); }},
        {"<r><x/></r>", [](TtbxXMLItem& x) { x.Deferred = true; }},
        {"<r><x/></r>", [](TtbxXMLItem& x) { x.Loaded = false; }}};
    for (const auto& [bytes, change] : changes) {
        TtbxXMLDocument document;
        LoadText(document, WithDeclaration("<r><x/></r>"), true);
        ASSERT_TRUE(ReadsAs(bytes, *document.Root()));
        change(*document.Root()->Items(0));
        EXPECT_FALSE(ReadsAs(bytes, *document.Root())) << bytes;
    }
}

TEST(Reader, AfterAnErrorTheRootKeepsTheElementsReadInFull) {
    for (const auto& [body, tree] :
         {std::pair{"<r><a/><b><c></c></r>", "r(a)"},
          std::pair{"<r><a/><b><c/><d><e/></r>", "r(a)"},
          std::pair{"<r><a><x/></a><b></c>", "r(a(x))"}, std::pair{"<r><a/></s>", "r(a)"}}) {
        TtbxXMLDocument document;
        EXPECT_THROW(LoadText(document, WithDeclaration(body), false), TtbxInvalidXMLException);
        EXPECT_EQ(Dump(*document.Root()), tree) << body;
    }
}

TEST(Reader, PartialLoadingDefersMarkedElements) {
    TtbxXMLDocument document;
    const std::string text =
        WithDeclaration("<r><g a=\"1\" ld=\"0\"><x/></g><h ld=\"0\"><y/></h></r>");
    LoadText(document, text, true);
    const TtbxXMLItem& g = *document.Root()->Items(0);
    EXPECT_EQ(g.Name, "g");
    EXPECT_EQ(g.AttrText, "a=\"1\"");
    EXPECT_EQ(g.Count(), 0);
    EXPECT_TRUE(g.Deferred);
    EXPECT_FALSE(g.Loaded);
    // The scan for its start tag began just after the tag before it.
    EXPECT_EQ(g.SourcePos(), static_cast<std::int64_t>(text.find("<g")));
    // A marker right after the name, with one space only, is no marker.
    EXPECT_EQ(Dump(*document.Root()->Items(1)), "h[ld=\"0\"](y)");
}

TEST(Reader, ADeferredRootRemembersWhereItsTagStarts) {
    TtbxXMLDocument document;
    LoadText(document, WithDeclaration("\r\n<r  ld=\"0\"><x/></r>"), true);
    EXPECT_EQ(Dump(*document.Root()), "r~21");
}

TEST(Reader, LeavesTheStreamJustAfterTheRootElement) {
    // Long enough for the reader to have read ahead in blocks.
    const std::string body = "<r>" + std::string(10000, ' ') + "<a/></r>";
    TtbxMemoryStream stream("junk" + WithDeclaration(body) + std::string(9000, 'z'));
    stream.SetPosition(4);
    TtbxXMLDocument document;
    document.LoadFromStream(stream);
    EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(4 + WithDeclaration(body).size()));
    EXPECT_EQ(Dump(*document.Root()), "r(a)");
}

TEST(Reader, ATagLongerThanManyBlocksIsReadWhole) {
    const std::string value(100000, 'v');
    TtbxXMLDocument document;
    LoadText(document, WithDeclaration("<r a=\"" + value + "\"/>"), false);
    EXPECT_EQ(document.Root()->GetAttr("a"), value);
}

TEST(Reader, SetPositionRereadsFromThere) {
    TtbxMemoryStream stream(WithDeclaration("<r><a x=\"1\"><b/></a></r>"));
    TtbxXMLItem item;
    {
        TtbxXMLReader reader(stream);
        reader.SetPosition(WithDeclaration("<r>").size());
        reader.ReadRootItem(&item, true);
    }
    EXPECT_EQ(Dump(item), "a[x=\"1\"](b)");
    EXPECT_EQ(stream.Position(),
              static_cast<std::int64_t>(WithDeclaration("<r><a x=\"1\"><b/></a>").size()));
}

std::string Nested(int depth, const std::string& open, const std::string& close) {
    std::string text = WithDeclaration("");
    text.reserve(text.size() + depth * (open.size() + close.size()));
    for (int i = 0; i < depth; ++i)
        text += open;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

int Depth(const TtbxXMLItem& root) {
    int depth = 1;
    for (const TtbxXMLItem* item = &root; item->Count() > 0; item = item->Items(0))
        ++depth;
    return depth;
}

TEST(Reader, AMillionLevelsDeepLoadAndSaveWithoutRecursion) {
    constexpr int depth = 1000000;
    TtbxXMLDocument document;
    LoadText(document, Nested(depth, "<a>", "</a>"), false);
    EXPECT_EQ(Depth(*document.Root()), depth);
    const std::string saved = SaveText(document);
    EXPECT_EQ(saved.size(), std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>").size() +
                                (depth - 1) * 7 + 4);
}

TEST(Reader, AMillionLevelsDeepWithAnErrorAtTheBottomFreeEverything) {
    TtbxXMLDocument document;
    EXPECT_THROW(LoadText(document, Nested(1000000, "<a>", "</b>"), false),
                 TtbxInvalidXMLException);
    EXPECT_EQ(document.Root()->Count(), 0);
}

TEST(Reader, AMillionDeferredLevelsDeepLoad) {
    TtbxXMLDocument document;
    LoadText(document, Nested(1000000, "<a b=\"1\" ld=\"0\">", "</a>"), true);
    EXPECT_EQ(Dump(*document.Root()), "a[b=\"1\"]~21");
}

} // namespace
