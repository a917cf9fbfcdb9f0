// The bounded undo list: order of undo and redo, the redo tail, the depth
// limit read at each addition, ownership and failing operations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CommandFailure.h"
#include "fontdoc/TOperationList.h"

namespace
{
// Tests the undo list through operations that record what happens to them. Each test adds such
// operations to a list built on the address of the fixture's limit, or on the default limit, then
// compares the list's count, position and change counter with the owner's log and live count. The
// log shows which operations ran or were deleted, and in what order. The owner must outlive the
// lists, because operations write to it while being deleted; as a fixture member it outlives the
// lists local to a test.
struct Owner
{
    std::vector<std::string> log;
    // Constructions minus destructions, so 0 at the end means nothing leaked.
    int alive = 0;
};

// Logs its undo, redo and deletion in the owner; can be told to fail.
class LoggedOp : public TOperation<Owner>
{
public:
    enum class Fail
    {
        None,
        ReturnFalse,
        Throw
    };
    // Undo and redo fail independently, so an operation can be undone normally and then refuse its
    // redo.
    LoggedOp(Owner* owner, std::string name, Fail undoFail = Fail::None, Fail redoFail = Fail::None)
        : TOperation<Owner>(owner), mName(std::move(name)), mUndoFail(undoFail), mRedoFail(redoFail)
    {
        ++owner->alive;
    }
    ~LoggedOp() override
    {
        --mOwner->alive;
        mOwner->log.push_back("del " + mName);
    }
    bool Undo() override { return Act("undo ", mUndoFail); }
    bool Redo() override { return Act("redo ", mRedoFail); }

private:
    // A failing call returns or throws before the log is written, so the log holds only the undos
    // and redos that succeeded, besides deletions.
    bool Act(const char* what, Fail fail)
    {
        // A plain int, not a std::exception: the tests below expect the text "error 7" and an
        // exception of type int.
        if (fail == Fail::Throw)
            throw 7;
        if (fail == Fail::ReturnFalse)
            return false;
        mOwner->log.push_back(what + mName);
        return true;
    }
    std::string mName;
    Fail mUndoFail, mRedoFail;
};

class UndoListTest : public ::testing::Test
{
protected:
    // Returns a raw pointer that the list takes over on Add; a test that kept one back would leave
    // the live count above 0.
    LoggedOp* Op(const std::string& name, LoggedOp::Fail u = LoggedOp::Fail::None,
                 LoggedOp::Fail r = LoggedOp::Fail::None)
    {
        return new LoggedOp(&owner, name, u, r);
    }
    Owner owner;
    // Lists get the address, so a test can change the limit after building its list. 100 is far
    // above what the tests add, so nothing is trimmed unless a test lowers it.
    int32_t limit = 100;
};
} // namespace

TEST_F(UndoListTest, UndoAndRedoWalkBackAndForthInOrder)
{
    TOperationList<Owner> list(&limit);
    EXPECT_FALSE(list.CanUndo());
    EXPECT_FALSE(list.CanRedo());
    EXPECT_EQ(1, list.Add(Op("a")));
    EXPECT_EQ(2, list.Add(Op("b")));
    EXPECT_EQ(3, list.Add(Op("c")));
    EXPECT_TRUE(list.Undo());
    EXPECT_TRUE(list.Undo());
    EXPECT_EQ(1, list.GetPosition());
    EXPECT_EQ(1, list.GetChangeCounter());
    EXPECT_TRUE(list.CanUndo());
    EXPECT_TRUE(list.CanRedo());
    EXPECT_TRUE(list.Redo());
    // Undo runs from the newest back, c then b, and redo resumes with the last one undone, b.
    EXPECT_EQ((std::vector<std::string>{"undo c", "undo b", "redo b"}), owner.log);
    EXPECT_EQ(2, list.GetPosition());
    EXPECT_EQ(2, list.GetChangeCounter());
    // The count includes c, which is still waiting for redo, so it exceeds the position of 2.
    EXPECT_EQ(3, list.GetCount());
}

TEST_F(UndoListTest, UndoAtStartAndRedoAtEndChangeNothing)
{
    TOperationList<Owner> list(&limit);
    EXPECT_FALSE(list.Undo());
    EXPECT_FALSE(list.Redo());
    list.Add(Op("a"));
    EXPECT_FALSE(list.Redo());
    EXPECT_TRUE(list.Undo());
    EXPECT_FALSE(list.Undo());
    EXPECT_EQ(0, list.GetPosition());
    EXPECT_EQ(0, list.GetChangeCounter());
    // One entry only: the refused calls before and after it reached no operation.
    EXPECT_EQ((std::vector<std::string>{"undo a"}), owner.log);
}

TEST_F(UndoListTest, AddDropsTheRedoTail)
{
    TOperationList<Owner> list(&limit);
    for (const char* n : {"a", "b", "c", "d"})
        list.Add(Op(n));
    list.Undo();
    list.Undo();
    owner.log.clear();
    // Four added and two undone leave position 2; "e" takes the place of c and d, giving 3.
    EXPECT_EQ(3, list.Add(Op("e")));
    EXPECT_EQ(3, list.GetCount());
    EXPECT_EQ(3, list.GetPosition());
    EXPECT_FALSE(list.CanRedo());
    EXPECT_EQ(3, owner.alive);
    // Both undone operations were deleted, newest first.
    EXPECT_EQ((std::vector<std::string>{"del d", "del c"}), owner.log);
}

TEST_F(UndoListTest, LimitKeepsTheNewestOperations)
{
    limit = 3;
    TOperationList<Owner> list(&limit);
    for (const char* n : {"1", "2", "3", "4", "5"})
        list.Add(Op(n));
    EXPECT_EQ(3, list.GetCount());
    EXPECT_EQ(3, list.GetPosition());
    // The counter counts all five additions, although trimming left a position of 3.
    EXPECT_EQ(5, list.GetChangeCounter());
    EXPECT_EQ(3, owner.alive);
    owner.log.clear();
    // Stops at the first refused undo; the exact log then proves that 1 and 2 were no longer
    // there.
    while (list.Undo())
    {
    }
    EXPECT_EQ((std::vector<std::string>{"undo 5", "undo 4", "undo 3"}), owner.log);
}

// A limit of 0 or below keeps no step: nothing can be undone or redone, and
// the counter still moves. The operation just given lives until the next Add
// (its maker may still use it), and a cancelled gesture can still drop it.
TEST_F(UndoListTest, LimitZeroOrNegativeKeepsNoStep)
{
    for (int32_t value : {0, -4})
    {
        limit = value;
        // The owner is shared by both rounds, so the first round's entries must go before the
        // exact comparisons.
        owner.log.clear();
        TOperationList<Owner> list(&limit);
        EXPECT_EQ(1, list.Add(Op("a")));
        EXPECT_EQ(0, list.GetCount());
        EXPECT_EQ(0, list.GetPosition());
        EXPECT_FALSE(list.CanUndo());
        EXPECT_FALSE(list.CanRedo());
        EXPECT_EQ(1, owner.alive);
        // The result follows the change counter, not the position, which stays 0 under this limit.
        EXPECT_EQ(2, list.Add(Op("b")));
        EXPECT_EQ((std::vector<std::string>{"del a"}), owner.log);
        EXPECT_EQ(1, owner.alive);
        EXPECT_FALSE(list.Undo());
        EXPECT_FALSE(list.UndoOrReport());
        EXPECT_EQ(2, list.GetChangeCounter());
        EXPECT_EQ((std::vector<std::string>{"del a"}), owner.log);

        // The gesture that recorded "b" is cancelled: undone and dropped once.
        EXPECT_TRUE(list.DropLast(true));
        EXPECT_EQ((std::vector<std::string>{"del a", "undo b", "del b"}), owner.log);
        EXPECT_EQ(0, owner.alive);
        EXPECT_EQ(1, list.GetChangeCounter());
        EXPECT_FALSE(list.DropLast(true));

        // Whatever is left goes with the list.
        list.Add(Op("c"));
        list.Clear();
        EXPECT_EQ(0, owner.alive);
    }
}

// Raised again, the limit keeps steps from the next Add on.
TEST_F(UndoListTest, LimitRaisedFromZeroKeepsTheNextSteps)
{
    limit = 0;
    TOperationList<Owner> list(&limit);
    list.Add(Op("a"));
    limit = 2;
    list.Add(Op("b"));
    list.Add(Op("c"));
    EXPECT_EQ(2, list.GetCount());
    EXPECT_EQ(2, owner.alive);
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ("undo c", owner.log.back());
}

TEST_F(UndoListTest, LimitChangesApplyAtTheNextAdd)
{
    TOperationList<Owner> list(&limit);
    for (int i = 0; i < 6; ++i)
        list.Add(Op(std::to_string(i)));
    limit = 2;
    EXPECT_EQ(6, list.GetCount());
    list.Add(Op("6"));
    EXPECT_EQ(2, list.GetCount());
    EXPECT_EQ(2, owner.alive);
    // Raising the limit brings nothing back: the two operations kept plus the new one make 3.
    limit = 5;
    list.Add(Op("7"));
    EXPECT_EQ(3, list.GetCount());
}

TEST_F(UndoListTest, NullOperationIsIgnored)
{
    TOperationList<Owner> list(&limit);
    list.Add(Op("a"));
    list.Undo();
    EXPECT_EQ(0, list.Add(nullptr));
    // The redo tail stays.
    EXPECT_TRUE(list.CanRedo());
    EXPECT_EQ(1, list.GetCount());
}

TEST_F(UndoListTest, FailingUndoLeavesTheListAsItWas)
{
    for (LoggedOp::Fail fail : {LoggedOp::Fail::ReturnFalse, LoggedOp::Fail::Throw})
    {
        TOperationList<Owner> list(&limit);
        list.Add(Op("a"));
        list.Add(Op("b", fail));
        // A throwing undo is expected to answer false just like a refusing one; the exception must
        // not leave Undo, unlike Redo in the next test.
        EXPECT_FALSE(list.Undo());
        EXPECT_EQ(2, list.GetPosition());
        EXPECT_EQ(2, list.GetChangeCounter());
        EXPECT_EQ(2, list.GetCount());
        // What the operation threw is kept for the report; a false answer has no reason.
        const std::exception_ptr failure = list.GetUndoFailure();
        EXPECT_EQ(fail == LoggedOp::Fail::Throw, failure != nullptr);
        if (failure)
        {
            EXPECT_EQ("error 7", DescribeException(failure));
        }
    }
}

TEST_F(UndoListTest, RedoFailuresLeaveTheListAndThrowsPassThrough)
{
    TOperationList<Owner> list(&limit);
    list.Add(Op("a", LoggedOp::Fail::None, LoggedOp::Fail::ReturnFalse));
    list.Add(Op("b", LoggedOp::Fail::None, LoggedOp::Fail::Throw));
    list.Undo();
    list.Undo();
    // Both operations are undone, so redo starts with "a", which refuses. The throwing "b" is
    // never reached, hence the second list for that case.
    EXPECT_FALSE(list.Redo());
    EXPECT_EQ(0, list.GetPosition());
    TOperationList<Owner> other(&limit);
    other.Add(Op("c", LoggedOp::Fail::None, LoggedOp::Fail::Throw));
    other.Undo();
    EXPECT_THROW(other.Redo(), int);
    EXPECT_EQ(0, other.GetPosition());
    EXPECT_EQ(0, other.GetChangeCounter());
}

TEST_F(UndoListTest, DropLastWithoutUndoing)
{
    TOperationList<Owner> list(&limit);
    list.Add(Op("a"));
    list.Add(Op("b"));
    list.Add(Op("c"));
    list.Undo();
    owner.log.clear();
    // With c undone the position is 2, so the last done operation is b. It goes together with the
    // redo tail, c first, and only a remains.
    EXPECT_TRUE(list.DropLast(false));
    EXPECT_EQ(1, list.GetCount());
    EXPECT_EQ(1, list.GetPosition());
    EXPECT_EQ(1, list.GetChangeCounter());
    EXPECT_EQ((std::vector<std::string>{"del c", "del b"}), owner.log);
}

TEST_F(UndoListTest, DropLastUndoingFirst)
{
    TOperationList<Owner> list(&limit);
    list.Add(Op("a"));
    list.Add(Op("b"));
    owner.log.clear();
    EXPECT_TRUE(list.DropLast(true));
    EXPECT_EQ((std::vector<std::string>{"undo b", "del b"}), owner.log);
    EXPECT_EQ(1, list.GetCount());

    TOperationList<Owner> failing(&limit);
    failing.Add(Op("x"));
    failing.Add(Op("y", LoggedOp::Fail::ReturnFalse));
    // The undo comes first, and when it fails nothing is dropped.
    EXPECT_FALSE(failing.DropLast(true));
    EXPECT_EQ(2, failing.GetCount());
    EXPECT_EQ(2, failing.GetPosition());
    EXPECT_EQ(2, failing.GetChangeCounter());

    TOperationList<Owner> empty(&limit);
    EXPECT_FALSE(empty.DropLast(false));
}

TEST_F(UndoListTest, ClearAndDestructionDeleteEveryOperation)
{
    {
        TOperationList<Owner> list(&limit);
        list.Add(Op("a"));
        list.Add(Op("b"));
        // Leaves one operation done and one undone, so Clear has to delete on both sides of the
        // position. The same is set up again below for the destructor, which runs at the end of
        // this block.
        list.Undo();
        list.Clear();
        EXPECT_EQ(0, owner.alive);
        EXPECT_EQ(0, list.GetCount());
        EXPECT_EQ(0, list.GetCapacity());
        EXPECT_EQ(0, list.GetPosition());
        EXPECT_EQ(0, list.GetChangeCounter());
        list.Add(Op("c"));
        list.Add(Op("d"));
        list.Undo();
    }
    EXPECT_EQ(0, owner.alive);
}

TEST_F(UndoListTest, DefaultLimitFollowsTheUndoLevelsOption)
{
    // The levels are static and outlive this test, so the value is put back at the end for the
    // tests that follow.
    const int32_t saved = TOperationList<Owner>::GetUndoLevels();
    EXPECT_EQ(101, saved);
    TOperationList<Owner> list;
    // Set after the list was built, yet it governs the additions below: a default list does not
    // fix its limit at construction.
    TOperationList<Owner>::SetUndoLevels(2);
    for (int i = 0; i < 4; ++i)
        list.Add(Op(std::to_string(i)));
    EXPECT_EQ(2, list.GetCount());
    // The views' shared copy only changes when refreshed.
    EXPECT_EQ(10, *UndoLimits::ViewLevels());
    UndoLimits::RefreshViewLevels();
    EXPECT_EQ(2, *UndoLimits::ViewLevels());
    *UndoLimits::ViewLevels() = UndoLimits::kInitialViewLevels;
    TOperationList<Owner>::SetUndoLevels(saved);
}
