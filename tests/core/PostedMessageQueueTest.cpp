/*
 * Checks the queue of posted window messages. Moves in a row for the same window under
 * kFollowMessage are kept as the last of them, and any other message ends the run. post reports
 * whether the queue was empty before it, and takeAll hands out the queue and leaves it empty.
 */
#include "platform/PostedMessageQueue.h"

#include <gtest/gtest.h>

using namespace dialora;

namespace {

constexpr WindowHandle kWindow = 7;

PostedMessage mouse(std::uint32_t message, Point at)
{
    // The mouse message goes in wParam, and mouseEventParameter packs the position into lParam.
    return {kWindow, kFollowMessage, message, mouseEventParameter(at)};
}

struct QueueCase {
    const char *name;
    std::vector<PostedMessage> posted;
    std::vector<PostedMessage> queued;
};

class PostedMessageQueueTest : public ::testing::TestWithParam<QueueCase>
{ };

TEST_P(PostedMessageQueueTest, MotionInARowIsHandledOnceAtItsLastPosition)
{
    PostedMessageQueue queue;
    for (const PostedMessage &message : GetParam().posted)
        queue.post(message);
    const std::vector<PostedMessage> queued = queue.takeAll();
    ASSERT_EQ(queued.size(), GetParam().queued.size());
    for (std::size_t i = 0; i < queued.size(); ++i) {
        // Only the kind and the decoded position are compared, so the window and message fields
        // are not checked here.
        EXPECT_EQ(queued[i].wParam, GetParam().queued[i].wParam) << i;
        EXPECT_EQ(mouseEventPosition(queued[i].lParam),
                  mouseEventPosition(GetParam().queued[i].lParam))
            << i;
    }
    EXPECT_TRUE(queue.isEmpty());
}

// In "burst" three moves become the last, (3, 4); two alike presses never merge.
INSTANTIATE_TEST_SUITE_P(
    Bursts, PostedMessageQueueTest,
    ::testing::Values(
        QueueCase{"burst",
                  {mouse(MouseMove, {1, 1}), mouse(MouseMove, {2, 2}), mouse(MouseMove, {3, 4})},
                  {mouse(MouseMove, {3, 4})}},
        // A move before a press or a release keeps its place: the release must find the
        // meter where the last move before it put it.
        QueueCase{
            "aroundButtons",
            {mouse(MouseMove, {1, 1}), mouse(LeftButtonDown, {1, 1}), mouse(MouseMove, {5, 5}),
             mouse(MouseMove, {9, 9}), mouse(LeftButtonUp, {9, 9}), mouse(MouseMove, {10, 10})},
            {mouse(MouseMove, {1, 1}), mouse(LeftButtonDown, {1, 1}), mouse(MouseMove, {9, 9}),
             mouse(LeftButtonUp, {9, 9}), mouse(MouseMove, {10, 10})}},
        QueueCase{"repeatedButtonsStay",
                  {mouse(LeftButtonDown, {1, 1}), mouse(LeftButtonDown, {1, 1})},
                  {mouse(LeftButtonDown, {1, 1}), mouse(LeftButtonDown, {1, 1})}},
        // Negative and large positions survive the event parameter.
        QueueCase{"farPositions",
                  {mouse(MouseMove, {-5000, 70000}), mouse(RightButtonDown, {-1, -1})},
                  {mouse(MouseMove, {-5000, 70000}), mouse(RightButtonDown, {-1, -1})}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PostedMessageQueue, SaysWhenItStartsToFill)
{
    PostedMessageQueue queue;
    EXPECT_TRUE(queue.post(mouse(MouseMove, {1, 1})));
    EXPECT_FALSE(queue.post(mouse(MouseMove, {2, 2})));
    // A button message counts as filling too; only a post into an emptied queue returns true.
    EXPECT_FALSE(queue.post(mouse(LeftButtonDown, {2, 2})));
    queue.takeAll();
    EXPECT_TRUE(queue.post(mouse(LeftButtonUp, {2, 2})));
}

TEST(PostedMessageQueue, MotionForAnotherWindowOrMessageIsNotMerged)
{
    PostedMessageQueue queue;
    queue.post(mouse(MouseMove, {1, 1}));
    // A move for another window follows the first, and two alike moves under message 1234 stay
    // apart, so all four remain.
    queue.post({kWindow + 1, kFollowMessage, MouseMove, 0});
    queue.post({kWindow + 1, 1234, MouseMove, 0});
    queue.post({kWindow + 1, 1234, MouseMove, 0});
    EXPECT_EQ(queue.takeAll().size(), 4);
}

} // namespace
