/*
 * Tests the default notification center. Observers are registered by name with an optional sender
 * filter, and each registration is kept alive either by a returned Observation token or by an
 * owner held through a weak pointer. Each check is made right after `post` returns, so delivery
 * happens within the call, on the posting thread. The tests cover matching by name and sender,
 * delivery stopping once a token or owner ends, skipping an observer ended earlier during the same
 * post, and registrations changing on another thread while a worker posts.
 */
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace core;

TEST(NotificationCenter, DeliversNameObjectAndUserInfo) {
    auto& center = NotificationCenter::defaultCenter();
    int sender = 0;
    std::string text;
    const void* seenObject = nullptr;
    // A nullptr sender filter accepts any sender.
    auto observation = center.addObserver("inputText", nullptr, [&](const Notification& n) {
        text = n.userInfo["text"].stringOr("");
        seenObject = n.object;
    });
    center.post("inputText", &sender, Value(Value::Dictionary{{"text", "Hello"}}));
    EXPECT_EQ(text, "Hello");
    EXPECT_EQ(seenObject, &sender);
}

TEST(NotificationCenter, ObjectFilterAndNameMustBothMatch) {
    auto& center = NotificationCenter::defaultCenter();
    int a = 0, b = 0, count = 0;
    // Only the third post matches both the name and the sender `&a`, so the count must be 1.
    auto observation = center.addObserver("changed", &a, [&](const Notification&) { ++count; });
    center.post("changed", &b);
    center.post("other", &a);
    center.post("changed", &a);
    EXPECT_EQ(count, 1);
}

TEST(NotificationCenter, EndedTokenReceivesNothing) {
    auto& center = NotificationCenter::defaultCenter();
    int count = 0;
    {
        auto observation =
            center.addObserver("AutoSaveCurrentProject", nullptr, [&](const Notification&) { ++count; });
        // The token is still alive here, but it ends at the closing brace, so the second post is
        // not counted.
        center.post("AutoSaveCurrentProject");
    }
    center.post("AutoSaveCurrentProject");
    EXPECT_EQ(count, 1);
}

TEST(NotificationCenter, ObserverWhoseOwnerHasEndedReceivesNothing) {
    auto& center = NotificationCenter::defaultCenter();
    int count = 0;
    auto owner = std::make_shared<int>(0);
    // No token is kept: delivery lasts only as long as the weak pointer's owner, so resetting the
    // owner ends it.
    center.addObserver(std::weak_ptr<const void>(owner), "AutoSaveCurrentProject",
                       [&](const Notification&) { ++count; });
    center.post("AutoSaveCurrentProject");
    owner.reset();
    center.post("AutoSaveCurrentProject");
    EXPECT_EQ(count, 1);
}

TEST(NotificationCenter, ObserverEndedByAnEarlierObserverOfTheSamePostIsSkipped) {
    auto& center = NotificationCenter::defaultCenter();
    Observation second;
    int secondCount = 0;
    // `second` is declared first so this callback can capture it by reference. Because this
    // observer is registered first, it runs first and ends `second` during the same post, which
    // must then skip `second`.
    auto first = center.addObserver("n", nullptr, [&](const Notification&) { second.reset(); });
    second = center.addObserver("n", nullptr, [&](const Notification&) { ++secondCount; });
    center.post("n");
    EXPECT_EQ(secondCount, 0);
}

TEST(NotificationCenter, PostingFromAWorkerDeliversOnThatThread) {
    auto& center = NotificationCenter::defaultCenter();
    // Atomic because the counter is incremented on the worker thread and read on this one.
    std::atomic<int> onPoster{0};
    std::thread::id poster;
    auto observation = center.addObserver("fromWorker", nullptr, [&](const Notification&) {
        if (std::this_thread::get_id() == poster) ++onPoster;
    });
    // The worker sets `poster` before its first post, so the callback's comparison sees it.
    // Meanwhile this thread's temporary observers filter on `&i`, which no post names, so they
    // never fire.
    std::thread thread([&] {
        poster = std::this_thread::get_id();
        for (int i = 0; i < 100; ++i)
            center.post("fromWorker");
    });
    // Registrations made and ended meanwhile on this thread must not disturb the worker's posts.
    for (int i = 0; i < 100; ++i)
        auto temporary = center.addObserver("fromWorker", &i, [](const Notification&) {});
    thread.join();
    // All 100 posts must be delivered on the worker that made them.
    EXPECT_EQ(onPoster.load(), 100);
}
