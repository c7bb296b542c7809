/*
 * Tests the single-focus rule of ui::Responder with views that log each focus change: one
 * responder holds focus at a time, a responder may refuse to give it up unless focus is ended by
 * force, and focus ends when a view leaves its tree or is destroyed. Each test gets a fresh root
 * view, two focusable views and a shared log. TearDown resigns any remaining first responder so
 * that focus, which is global, does not carry into the next test.
 */
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A view that can take keyboard focus, logging what happens to it.
class Focusable : public ui::View {
public:
    Focusable(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name))
        , m_log(log) {}
    bool refusesToGo = false;
    bool canBecomeFirstResponder() const override { return true; }
    // A refusal blocks every non-forced resign, including the one another view's
    // becomeFirstResponder needs.
    bool canResignFirstResponder() const override { return !refusesToGo; }

protected:
    void didBecomeFirstResponder() override { m_log.push_back(m_name + " became"); }
    void didResignFirstResponder() override {
        // incomingFirstResponder() is non-null only when another view is taking the focus, so "a"
        // gets the suffix when "b" takes over, but "b" resigning alone does not.
        m_log.push_back(m_name + " resigned" + (incomingFirstResponder() ? " for another" : ""));
    }

private:
    std::string m_name;
    // Held by reference, so the log must outlive the view. The fixture declares log before a and
    // b, so it is built first and destroyed last.
    std::vector<std::string>& m_log;
};

class ResponderTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (auto* first = ui::Responder::firstResponder()) first->resignFirstResponder();
    }
    std::vector<std::string> log;
    ui::ViewPtr root = ui::View::create({0, 0, 100, 100});
    std::shared_ptr<Focusable> a = std::make_shared<Focusable>("a", log);
    std::shared_ptr<Focusable> b = std::make_shared<Focusable>("b", log);
};

TEST_F(ResponderTest, OneFirstResponderAtATime) {
    root->addSubview(a);
    root->addSubview(b);
    EXPECT_FALSE(root->becomeFirstResponder()); // a plain view cannot
    EXPECT_TRUE(a->becomeFirstResponder());
    EXPECT_TRUE(a->becomeFirstResponder()); // already is: nothing happens
    EXPECT_TRUE(b->becomeFirstResponder());
    EXPECT_FALSE(a->isFirstResponder());
    EXPECT_EQ(ui::Responder::firstResponder(), b.get());
    EXPECT_TRUE(b->resignFirstResponder());
    EXPECT_EQ(ui::Responder::firstResponder(), nullptr);
    EXPECT_EQ(log,
              (std::vector<std::string>{"a became", "a resigned for another", "b became", "b resigned"}));
}

TEST_F(ResponderTest, ARefusalKeepsTheFirstResponderUnlessForced) {
    root->addSubview(a);
    root->addSubview(b);
    a->becomeFirstResponder();
    a->refusesToGo = true;
    EXPECT_FALSE(b->becomeFirstResponder());
    EXPECT_FALSE(a->resignFirstResponder());
    // Not forced, so a's refusal makes it fail. Forcing from root, further down, succeeds.
    EXPECT_FALSE(root->endEditing(false));
    EXPECT_TRUE(a->isFirstResponder());
    EXPECT_TRUE(b->endEditing(true)); // not inside b: nothing to do
    EXPECT_TRUE(a->isFirstResponder());
    EXPECT_TRUE(root->endEditing(true));
    EXPECT_EQ(ui::Responder::firstResponder(), nullptr);
}

TEST_F(ResponderTest, LeavingTheTreeOrEndingEndsTheFocus) {
    auto panel = ui::View::create({0, 0, 50, 50});
    root->addSubview(panel);
    panel->addSubview(a);
    a->becomeFirstResponder();
    panel->removeFromSuperview();
    EXPECT_EQ(ui::Responder::firstResponder(), nullptr);
    // No " for another" suffix: removal from the tree ends the focus with no successor.
    EXPECT_EQ(log.back(), "a resigned");

    b->becomeFirstResponder();
    b.reset(); // destroyed while first responder
    EXPECT_EQ(ui::Responder::firstResponder(), nullptr);
}

} // namespace
