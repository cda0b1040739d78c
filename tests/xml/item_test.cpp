/*
 * Checks the element tree itself: adding, moving, finding and freeing items without any XML text.
 * A parent owns its children and each child points back to its parent, so the two sides must
 * change together whenever an item is added, moved or deleted. The tests read the children's order
 * from their joined names and the links from Parent. Small checks of the loading flags and of the
 * stored source position complete them.
 */
#include "tests/xml/xml_test_support.h"

#include <memory>

namespace {

// Joins the names without a separator, so the callers use names of one letter.
std::string ChildNames(const TtbxXMLItem& item) {
    std::string names;
    for (int i = 0; i < item.Count(); ++i)
        names += item.Items(i)->Name;
    return names;
}

TEST(TtbxXMLItem, StartsEmptyAndLoaded) {
    TtbxXMLItem item;
    EXPECT_EQ(item.Count(), 0);
    EXPECT_TRUE(item.Name.empty() && item.AttrText.empty() && item.Value.empty());
    // A new item counts as loaded because nothing is waiting to be read for it; Clear changes this
    // only on a deferred element.
    EXPECT_TRUE(item.Loaded);
    EXPECT_FALSE(item.Deferred);
    EXPECT_EQ(item.Parent(), nullptr);
    EXPECT_EQ(item.SourcePos(), 0);
}

TEST(TtbxXMLItem, ItemsOutsideTheListRaise) {
    TtbxXMLItem item;
    EXPECT_THROW(item.Items(0), Exception);
    item.Add();
    EXPECT_NO_THROW(item.Items(0));
    EXPECT_THROW(item.Items(1), Exception);
    EXPECT_THROW(item.Items(-1), Exception);
}

TEST(TtbxXMLItem, AddAppendsAnOwnedChild) {
    TtbxXMLItem root;
    TtbxXMLItem* a = AddChild(root, "a");
    AddChild(root, "b");
    EXPECT_EQ(ChildNames(root), "ab");
    EXPECT_EQ(a->Parent(), &root);
}

TEST(TtbxXMLItem, DestroyingAChildTakesItOutOfItsParent) {
    TtbxXMLItem root;
    AddChild(root, "a");
    TtbxXMLItem* b = AddChild(root, "b");
    b->Add()->Add();
    AddChild(root, "c");
    // The item has to leave the parent's list as it goes, or root would free it a second time at
    // the end of the test.
    delete b;
    EXPECT_EQ(ChildNames(root), "ac");
}

TEST(TtbxXMLItem, AddItemMovesAnItemFromItsFormerParent) {
    TtbxXMLItem first, second;
    TtbxXMLItem* moved = AddChild(first, "m");
    AddChild(second, "x");
    // Both parents free what is in their lists, so the item must leave the first list before the
    // second owns it.
    second.AddItem(moved);
    EXPECT_EQ(first.Count(), 0);
    EXPECT_EQ(ChildNames(second), "xm");
    EXPECT_EQ(moved->Parent(), &second);
}

TEST(TtbxXMLItem, AddItemOfAChildOfTheSameElementMovesItToTheEnd) {
    TtbxXMLItem root;
    for (const char* name : {"a", "b", "c"})
        AddChild(root, name);
    // The item is taken out before it is appended, so the others move up and a, b, c becomes b, c,
    // a with no duplicate.
    root.AddItem(root.Items(0));
    EXPECT_EQ(ChildNames(root), "bca");
}

TEST(TtbxXMLItem, AddItemTakesOverAFreeItem) {
    TtbxXMLItem root;
    // Allocated with new because root becomes the owner and deletes it; an item on the stack must
    // not be passed here.
    auto* free = new TtbxXMLItem;
    root.AddItem(free);
    EXPECT_EQ(root.Count(), 1);
    EXPECT_EQ(free->Parent(), &root);
}

TEST(TtbxXMLItem, AddItemRefusesACycle) {
    TtbxXMLItem root;
    TtbxXMLItem* child = root.Add();
    TtbxXMLItem* grandchild = child->Add();
    EXPECT_THROW(child->AddItem(child), Exception);
    EXPECT_THROW(grandchild->AddItem(&root), Exception);
    EXPECT_THROW(grandchild->AddItem(child), Exception);
    EXPECT_THROW(root.AddItem(nullptr), Exception);
    // Three nameless levels print as two nested pairs of brackets, so this shows that the refused
    // calls moved nothing.
    EXPECT_EQ(Dump(root), "(())");
    EXPECT_EQ(child->Parent(), &root);
    EXPECT_EQ(grandchild->Parent(), child);
}

TEST(TtbxXMLItem, ClearFreesTheChildrenAndUnloadsOnlyADeferredElement) {
    TtbxXMLItem plain;
    plain.Add()->Add();
    plain.Clear();
    EXPECT_EQ(plain.Count(), 0);
    EXPECT_TRUE(plain.Loaded);

    TtbxXMLItem deferred;
    deferred.Deferred = true;
    // Dropping the children of a deferred element leaves it unloaded, not empty, so its content
    // can still be told apart from an element without children.
    deferred.Clear();
    EXPECT_FALSE(deferred.Loaded);
}

TEST(TtbxXMLItem, IndexOfNameIgnoresLetterCase) {
    TtbxXMLItem root;
    for (const char* name : {"main", "Chart", "chart"})
        AddChild(root, name);
    // Two children match; the first index is the one given. A mere beginning of a name, such as
    // "char", is no match.
    EXPECT_EQ(root.IndexOfName("CHART"), 1);
    EXPECT_EQ(root.IndexOfName("Main"), 0);
    EXPECT_EQ(root.IndexOfName("char"), -1);
    EXPECT_EQ(root.IndexOfName(""), -1);
}

TEST(TtbxXMLItem, FindOrAddAddsOnceWithTheNameAsGiven) {
    TtbxXMLItem root;
    AddChild(root, "other");
    TtbxXMLItem* pvx = root.FindOrAdd("pvx");
    EXPECT_EQ(root.Count(), 2);
    EXPECT_EQ(pvx->Name, "pvx");
    EXPECT_EQ(root.FindOrAdd("PVX"), pvx);
    EXPECT_EQ(root.Count(), 2);
}

TEST(TtbxXMLItem, SourcePosKeepsFortyBits) {
    TtbxXMLItem item;
    // The values cover a full lower half, bits in both halves, and the largest position that fits,
    // 2^40 - 1. Positions outside that range raise instead of losing their upper bits.
    for (const std::int64_t pos : {std::int64_t{0}, std::int64_t{0xFFFFFFFF},
                                   (std::int64_t{5} << 32) + 7, (std::int64_t{1} << 40) - 1}) {
        item.SetSourcePos(pos);
        EXPECT_EQ(item.SourcePos(), pos);
    }
    EXPECT_THROW(item.SetSourcePos(std::int64_t{1} << 40), Exception);
    EXPECT_THROW(item.SetSourcePos(-1), Exception);
}

TEST(TtbxXMLItem, AMillionLevelsDeepAreFreedWithoutRecursion) {
    auto root = std::make_unique<TtbxXMLItem>();
    TtbxXMLItem* item = root.get();
    for (int i = 0; i < 1000000; ++i)
        item = item->Add();
    // Freeing one level from within the destructor of the level above would need a million nested
    // calls and overflow the stack.
    root.reset();
}

} // namespace
