/*
 * The editor's text-entry screen shows the element's text in a text view with a header (cancel,
 * clear, done), a remaining-count label, and a keyboard bar holding a random-quote button and a
 * manual-line-breaks switch. Typing is checked change by change against the character limit and
 * the line-break bound. Done runs the checks in order: length, line breaks, manual-break line
 * lengths, then the too-short warning. acceptChanges then warns about special characters and hands
 * the text to the delegate, which may decline it. Quotes come from the injected source: prefetched
 * at creation and fetched again on a tap when none are loaded.
 */
#include "editor/SCBEditTextViewController.h"

#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "foundation/SCBUserDefaults.h"
#include "foundation/UIViewExtension.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Random.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/net/Reachability.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/alerts/AlertAction.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/text/TextView.h"
#include "textstyles/SCBTextMeasuring.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace {

// The letters the fonts may not all have, in the order the warning lists them (the table repeats
// some letters; a repeat changes nothing).
constexpr const char* kSpecialCharacters = "à â ä æ ç è é ê ë î ï ô œ ù û ü á é í ó ú ü ñ ¿ ö ü é ß ž ż ź ć "
                                           "č ń ś š ã å ā ò ø ō õ ī ì ū ÿ ē ė ę ş ğ ü ı ö ç "
                                           "À Â Ä Æ Ç È É Ê Ë Î Ï Ô Œ Ù Û Ü Á É Í Ó Ú Ü Ñ ¿ Ö Ü É Ž Ż Ź Ć Č "
                                           "Ń Ś Š Ã Å Ā Ò Ø Ō Õ Ī Ì Ū Ÿ Ē Ė Ę Ş Ğ Ü İ Ö Ç";

// Splits the table at each space; each piece is one letter as UTF-8 bytes. The final check keeps a
// last piece that has no space after it.
std::vector<std::string> specialCharacterTable() {
    std::vector<std::string> table;
    std::string current;
    for (const char* c = kSpecialCharacters; *c; ++c) {
        if (*c == ' ') {
            table.push_back(std::move(current));
            current.clear();
        } else {
            current += *c;
        }
    }
    if (!current.empty()) table.push_back(std::move(current));
    return table;
}

// Replaces every "%d" in a localized format with the value and copies all other text, including
// other % sequences, unchanged. For example, "at most %d line breaks" with 5 gives "at most 5 line
// breaks".
std::string formatted(const std::string& format, long long value) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format.compare(i, 2, "%d") == 0) {
            out += std::to_string(value);
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// These are the only three replacements treated as a typed line break; a paste that mixes a break
// with other text goes through the character count instead.
bool isLineBreak(const std::string& replacement) {
    return replacement == "\n" || replacement == "\r\n" || replacement == "\r";
}

// Counts '\r' and '\n' one by one, so a "\r\n" pair in the text counts as two units.
bool isLineBreakUnit(char16_t unit) {
    return unit == u'\n' || unit == u'\r';
}

} // namespace

std::shared_ptr<SCBEditTextViewController> SCBEditTextViewController::create(std::string text,
                                                                             const QuotesSource& quotes) {
    // Made with make_shared, so shared_from_this works later in the view methods and in the
    // callbacks.
    auto screen = std::make_shared<SCBEditTextViewController>(Private{}, std::move(text), quotes);
    // The prefetch: a failure stays silent; an answer after the screen closed is dropped.
    if (quotes) {
        std::weak_ptr<SCBEditTextViewController> weak = screen;
        // The prefetch fills quotesArray only while the screen still exists and the source found a
        // list. On an error the list stays empty, so the next tap fetches again.
        quotes([weak](std::optional<std::vector<std::string>> found, std::optional<core::Error>) {
            if (auto screen = weak.lock(); screen && found) screen->quotesArray = std::move(*found);
        });
    }
    return screen;
}

SCBEditTextViewController::SCBEditTextViewController(Private, std::string text, QuotesSource quotes)
    : SCBBaseViewController(BlurryBackground{})
    , text(std::move(text))
    , specialCharacters(specialCharacterTable())
    , m_quotes(std::move(quotes)) {}

std::vector<std::string>
SCBEditTextViewController::specialCharactersInText(const std::string& candidate) const {
    // Both the text and each table letter are NFC-normalized, so a letter typed as a base letter
    // plus a combining mark still matches its precomposed entry. Found letters keep table order
    // and appear only once.
    const std::string composed = txt::normalizedNFC(candidate);
    std::vector<std::string> found;
    for (const auto& character : specialCharacters) {
        if (composed.find(txt::normalizedNFC(character)) == std::string::npos) continue;
        if (std::find(found.begin(), found.end(), character) == found.end()) found.push_back(character);
    }
    return found;
}

// ---- Building ----

void SCBEditTextViewController::createAndPlaceSubviews() {
    SCBBaseViewController::createAndPlaceSubviews();
    view()->setBackgroundColor(gfx::Color::clear());
    std::weak_ptr<SCBEditTextViewController> weak =
        std::static_pointer_cast<SCBEditTextViewController>(shared_from_this());
    // Wraps a member function as a control action that runs only while the screen still exists.
    // The buttons hold the screen weakly, never keeping it alive.
    auto action = [weak](void (SCBEditTextViewController::*method)()) {
        return [weak, method](ui::Control&, const ui::Event*) {
            if (auto screen = weak.lock()) ((*screen).*method)();
        };
    };

    headerView = ui::View::create();
    headerView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate));
    view()->addSubview(headerView);
    cancelButton = SCBButton::create();
    cancelButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    cancelButton->setTitle(SCBConstants::getLocalizedString("CANCEL"));
    cancelButton->addAction(ui::ControlEvents::TouchUpInside,
                            action(&SCBEditTextViewController::cancelButtonTapped));
    headerView->addSubview(cancelButton);
    doneButton = SCBButton::create();
    doneButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    doneButton->setTitle(SCBConstants::getLocalizedString("DONE"));
    doneButton->addAction(ui::ControlEvents::TouchUpInside,
                          action(&SCBEditTextViewController::doneButtonTapped));
    headerView->addSubview(doneButton);
    deleteTextButton = SCBButton::create();
    deleteTextButton->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::Black).withAlpha(0.2));
    deleteTextButton->setTitleColor(SCBUIManager::colorWithType(SCBColorType::White).withAlpha(0.6));
    deleteTextButton->titleLabel()->setFont(SCBUIManager::fontWithSize(15));
    deleteTextButton->layer()->setCornerRadius(15);
    deleteTextButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Center);
    deleteTextButton->setTitle(SCBConstants::getLocalizedString("CLEAR TEXT"));
    deleteTextButton->addAction(ui::ControlEvents::TouchUpInside,
                                action(&SCBEditTextViewController::deleteTextButtonTapped));
    headerView->addSubview(deleteTextButton);

    textTextView = ui::TextView::create();
    textTextView->setBackgroundColor(gfx::Color::clear());
    textTextView->setTextColor(SCBUIManager::colorWithType(SCBColorType::White));
    textTextView->setPlaceholder(SCBConstants::getLocalizedUpperCaseString("Type in your text"));
    textTextView->setPlaceholderColor(SCBUIManager::colorWithType(SCBColorType::OffWhite).withAlpha(0.4));
    textTextView->setFont(SCBUIManager::fontWithSize(30));
    textTextView->setTextAlignment(txt::TextAlignment::Center);
    textTextView->setDelegate(weak);
    view()->addSubview(textTextView);

    remainingCharacterCountLabel = SCBLabel::createRemainingCharacterCount();
    view()->addSubview(remainingCharacterCountLabel);

    keyboardAccessoryView = ui::View::create();
    keyboardAccessoryView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate));
    view()->addSubview(keyboardAccessoryView);
    randomQuoteButton = SCBButton::create();
    randomQuoteButton->setImage(gfx::imageNamed("DiceIcon"));
    randomQuoteButton->setTitle(SCBConstants::getLocalizedString("Get a random quote"));
    randomQuoteButton->titleLabel()->setFont(SCBUIManager::fontWithSize(16));
    randomQuoteButton->titleLabel()->setNumberOfLines(2);
    randomQuoteButton->setImageEdgeInsets({0, 9, 0, 0});
    randomQuoteButton->setTitleEdgeInsets({0, 20, 0, 0});
    randomQuoteButton->addAction(ui::ControlEvents::TouchUpInside,
                                 action(&SCBEditTextViewController::randomQuoteButtonTapped));
    keyboardAccessoryView->addSubview(randomQuoteButton);
    forceManualLineBreaksLabel = SCBLabel::create();
    forceManualLineBreaksLabel->setTextColor(SCBUIManager::colorWithType(SCBColorType::White));
    forceManualLineBreaksLabel->setTextAlignment(txt::TextAlignment::Right);
    forceManualLineBreaksLabel->setNumberOfLines(2);
    forceManualLineBreaksLabel->setText(SCBConstants::getLocalizedString("Manual\nline breaks"));
    keyboardAccessoryView->addSubview(forceManualLineBreaksLabel);
    forceManualLineBreaksSwitch = std::make_shared<ui::Switch>();
    forceManualLineBreaksSwitch->layer()->setCornerRadius(3);
    forceManualLineBreaksSwitch->setThumbTintColor(gfx::Color::white());
    forceManualLineBreaksSwitch->setOnTintColor(SCBUIManager::colorWithType(SCBColorType::Red));
    forceManualLineBreaksSwitch->setTintColor(SCBUIManager::colorWithType(SCBColorType::White));
    forceManualLineBreaksSwitch->setOn(core::UserDefaults::standard().boolForKey(kForcesManualLineBreaksKey));
    keyboardAccessoryView->addSubview(forceManualLineBreaksSwitch);

    // An element that still shows the default text opens an empty view.
    const std::string defaultText = SCBConstants::getLocalizedString("Double Tap To Edit Text");
    // Compares the lowercased UTF-16 forms of the localized text and the localized default, so a
    // differently cased default also opens empty. The clear button is hidden in that case.
    const bool showsDefault = txt::lowercase(txt::toUtf16(SCBConstants::getLocalizedString(text))) ==
                              txt::lowercase(txt::toUtf16(defaultText));
    textTextView->setText(showsDefault ? std::string() : text);
    deleteTextButton->setHidden(showsDefault);
    // Counted from the view after setText, so an element showing the default text starts with the
    // full limit.
    showRemainingCount(static_cast<long long>(textTextView->length()));
}

void SCBEditTextViewController::viewDidLoad() {
    SCBBaseViewController::viewDidLoad();
    view()->setNeedsUpdateConstraints();
    std::weak_ptr<SCBEditTextViewController> weak =
        std::static_pointer_cast<SCBEditTextViewController>(shared_from_this());
    auto& center = core::NotificationCenter::defaultCenter();
    // This flag gates both keyboard observers and the on-demand quote pick; dismissViewController
    // clears it.
    m_observingKeyboard = true;
    auto moveBar = [weak](const core::Notification& notification, bool shows) {
        auto screen = weak.lock();
        if (!screen || !screen->m_observingKeyboard || !screen->keyboardAccessoryViewBottomPinConstraint)
            return;
        // When the keyboard shows, the bar rises by the height of the keyboard's end frame; when
        // it hides, the bar drops back to the bottom edge (constant 0).
        const double height =
            shows ? ui::keyboardFrame(notification, ui::kKeyboardFrameEndUserInfoKey).height() : 0;
        ui::ViewAnimation::animate(
            0.25, 0, ui::AnimationOptions::None,
            [&] {
                screen->keyboardAccessoryViewBottomPinConstraint->setConstant(-height);
                screen->view()->layoutIfNeeded();
            },
            nullptr);
    };
    center.addObserver(weak, ui::kKeyboardDidShowNotification,
                       [moveBar](const core::Notification& n) { moveBar(n, true); });
    center.addObserver(weak, ui::kKeyboardWillHideNotification,
                       [moveBar](const core::Notification& n) { moveBar(n, false); });
}

void SCBEditTextViewController::updateViewConstraints() {
    SCBBaseViewController::updateViewConstraints();
    // Constraints are created only on the first pass; later passes only run the base method.
    if (didSetupConstraints) return;
    const auto& root = view();
    for (ui::View* placed :
         {headerView.get(), static_cast<ui::View*>(cancelButton.get()),
          static_cast<ui::View*>(doneButton.get()), static_cast<ui::View*>(deleteTextButton.get()),
          static_cast<ui::View*>(textTextView.get()),
          static_cast<ui::View*>(remainingCharacterCountLabel.get()), keyboardAccessoryView.get(),
          static_cast<ui::View*>(randomQuoteButton.get()),
          static_cast<ui::View*>(forceManualLineBreaksLabel.get()),
          static_cast<ui::View*>(forceManualLineBreaksSwitch.get())})
        placed->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Kept in a member so the keyboard observers can move the bar by changing this one constant.
    keyboardAccessoryViewBottomPinConstraint =
        keyboardAccessoryView->bottomAnchor().constraintEqualTo(root->bottomAnchor());
    ui::LayoutConstraint::activate(
        SCBHeaderBarConstraints(*root, *headerView, *cancelButton, *doneButton, topInset));
    // The clear button is sized once, from its title width plus 30. The text view fills the space
    // between the header and the count label, which sits directly on the 50-point keyboard bar.
    ui::LayoutConstraint::activate({
        deleteTextButton->centerXAnchor().constraintEqualTo(headerView->centerXAnchor()),
        deleteTextButton->centerYAnchor().constraintEqualTo(cancelButton->centerYAnchor()),
        deleteTextButton->widthAnchor().constraintEqualTo(deleteTextButton->textWidth() + 30),
        deleteTextButton->heightAnchor().constraintEqualTo(30),
        keyboardAccessoryView->leftAnchor().constraintEqualTo(root->leftAnchor()),
        keyboardAccessoryView->rightAnchor().constraintEqualTo(root->rightAnchor()),
        keyboardAccessoryView->heightAnchor().constraintEqualTo(50),
        keyboardAccessoryViewBottomPinConstraint,
        remainingCharacterCountLabel->leftAnchor().constraintEqualTo(root->leftAnchor()),
        remainingCharacterCountLabel->rightAnchor().constraintEqualTo(root->rightAnchor()),
        remainingCharacterCountLabel->heightAnchor().constraintEqualTo(50),
        remainingCharacterCountLabel->bottomAnchor().constraintEqualTo(keyboardAccessoryView->topAnchor()),
        textTextView->topAnchor().constraintEqualTo(headerView->bottomAnchor(), 10),
        textTextView->leftAnchor().constraintEqualTo(root->leftAnchor(), 10),
        textTextView->rightAnchor().constraintEqualTo(root->rightAnchor(), -10),
        textTextView->bottomAnchor().constraintEqualTo(remainingCharacterCountLabel->topAnchor()),
        randomQuoteButton->topAnchor().constraintEqualTo(keyboardAccessoryView->topAnchor()),
        randomQuoteButton->bottomAnchor().constraintEqualTo(keyboardAccessoryView->bottomAnchor()),
        randomQuoteButton->leftAnchor().constraintEqualTo(keyboardAccessoryView->leftAnchor()),
        randomQuoteButton->widthAnchor().constraintEqualTo(120),
        forceManualLineBreaksSwitch->centerYAnchor().constraintEqualTo(
            keyboardAccessoryView->centerYAnchor()),
        forceManualLineBreaksSwitch->widthAnchor().constraintEqualTo(50),
        forceManualLineBreaksSwitch->heightAnchor().constraintEqualTo(35),
        forceManualLineBreaksSwitch->rightAnchor().constraintEqualTo(keyboardAccessoryView->rightAnchor(),
                                                                     -10),
        forceManualLineBreaksLabel->topAnchor().constraintEqualTo(keyboardAccessoryView->topAnchor()),
        forceManualLineBreaksLabel->bottomAnchor().constraintEqualTo(keyboardAccessoryView->bottomAnchor()),
        forceManualLineBreaksLabel->widthAnchor().constraintEqualTo(100),
        forceManualLineBreaksLabel->rightAnchor().constraintEqualTo(forceManualLineBreaksSwitch->leftAnchor(),
                                                                    -15),
    });
    didSetupConstraints = true;
}

void SCBEditTextViewController::viewWillAppear(bool animated) {
    SCBBaseViewController::viewWillAppear(animated);
    // Focusing the text view brings up the keyboard, and with it the bar, as the screen appears.
    textTextView->becomeFirstResponder();
}

void SCBEditTextViewController::showRemainingCount(long long length) {
    // Shows the limit minus the length: with a limit of 100 and 37 units typed, it shows 63.
    remainingCharacterCountLabel->setText(formatted("%d", maxCharacterCount - length));
}

// ---- Input ----

bool SCBEditTextViewController::textViewShouldChangeTextInRange(ui::TextView& view, ui::TextRange range,
                                                                const std::string& replacement) {
    if (isLineBreak(replacement)) {
        // A line break typed into an empty view is refused and the caret returned to the start, so
        // such a break never starts the text.
        if (view.length() == 0) {
            view.setSelectedRange({0, 0});
            return false;
        }
        // Not counted as characters, but bounded: the text keeps at most kMaxLineBreakCount.
        const std::u16string current = txt::toUtf16(view.text());
        // Clamps the range to the current UTF-16 text so the counted span never runs past its end.
        const std::size_t from = std::min(range.location, current.size());
        const std::size_t replaced = std::min(range.length, current.size() - from);
        // kept is the text's line-break units minus those in the replaced span. For "a\nb\nc" with
        // one "\n" selected and a "\n" typed, kept is 2 - 1 = 1, and the replacement's breaks are
        // then added before comparing with kMaxLineBreakCount.
        const auto kept = std::count_if(current.begin(), current.end(), isLineBreakUnit) -
                          std::count_if(current.begin() + std::ptrdiff_t(from),
                                        current.begin() + std::ptrdiff_t(from + replaced), isLineBreakUnit);
        if (std::size_t(kept) + slabtext::textLength(replacement).lineBreaks >
            std::size_t(kMaxLineBreakCount)) {
            presentTooManyLineBreaksAlert();
            return false;
        }
        // Accepted line breaks bypass the character count, so the remaining count and the clear
        // button stay as they were.
        return true;
    }
    // Lengths are in UTF-16 units, the view's own measure. With 98 units in the view and 3
    // selected units replaced by a 6-unit paste, newLength is 98 + 6 - 3 = 101.
    const long long replacementLength = static_cast<long long>(txt::utf16Length(replacement));
    const long long newLength =
        static_cast<long long>(view.length()) + replacementLength - static_cast<long long>(range.length);
    // The clear button hides whenever the result would be empty, even when the change is then
    // refused.
    deleteTextButton->setHidden(newLength <= 0);
    if (newLength > maxCharacterCount) {
        // Only a replacement of two or more units brings up the too-long alert, a surrogate pair
        // included. A single unit over the limit is refused silently.
        if (replacementLength >= 2)
            presentAlert(
                SCBConstants::getLocalizedString("Text too long"),
                formatted(SCBConstants::getLocalizedString(
                              "The text you're trying to paste is too long. Please make it shorter than %d "
                              "characters"),
                          maxCharacterCount),
                {{SCBConstants::getLocalizedString("OK"), int(ui::AlertActionStyle::Default)}}, nullptr);
        return false;
    }
    showRemainingCount(newLength);
    return true;
}

void SCBEditTextViewController::presentTooManyLineBreaksAlert() {
    presentAlert(SCBConstants::getLocalizedString("Too many line breaks"),
                 formatted(SCBConstants::getLocalizedString("A text can have at most %d line breaks."),
                           kMaxLineBreakCount),
                 {{SCBConstants::getLocalizedString("OK"), int(ui::AlertActionStyle::Default)}}, nullptr);
}

void SCBEditTextViewController::textViewDidChange(ui::TextView& view) {
    // Returns the caret to the start whenever the text becomes empty.
    if (view.length() == 0) view.setSelectedRange({0, 0});
}

void SCBEditTextViewController::deleteTextButtonTapped() {
    // Clearing hides the button, empties the view, resets the caret and shows the full limit. The
    // stored text changes only on accept.
    deleteTextButton->setHidden(true);
    textTextView->setText("");
    textTextView->setSelectedRange({0, 0});
    showRemainingCount(0);
}

// ---- Quotes ----

void SCBEditTextViewController::randomQuoteButtonTapped() {
    animateWithPopScaleMultipler(*randomQuoteButton, 1.1, 0);
    // A list that is already loaded picks a quote at once; otherwise a fetch needs the network and
    // a source.
    if (!quotesArray.empty()) {
        getRandomQuoteFromQuotesArray();
        return;
    }
    if (net::Reachability::shared().currentReachabilityStatus() == net::NotReachable) {
        ui::ProgressHUD::showErrorWithStatus(
            SCBConstants::getLocalizedString("Internet Connection Required"));
        return;
    }
    // With no source, a tap does nothing beyond the pop animation.
    if (!m_quotes) return;
    ui::ProgressHUD::show();
    // The fetch keeps the screen alive until it answers; once the screen has closed the answer only
    // settles the indicator.
    auto screen = std::static_pointer_cast<SCBEditTextViewController>(shared_from_this());
    m_quotes([screen](std::optional<std::vector<std::string>> found, std::optional<core::Error> error) {
        // An error, or an answer with no list, ends the indicator with the error's description, or
        // with empty text when no error was given.
        if (error || !found) {
            ui::ProgressHUD::showErrorWithStatus(error ? error->description : std::string());
            return;
        }
        ui::ProgressHUD::dismiss();
        screen->quotesArray = std::move(*found);
        // The list is kept even after the screen has stopped observing, but then no quote is put
        // into the text.
        if (screen->m_observingKeyboard) screen->getRandomQuoteFromQuotesArray();
    });
}

void SCBEditTextViewController::getRandomQuoteFromQuotesArray() {
    const std::string current = textTextView->text();
    std::vector<const std::string*> others;
    // Quotes equal to the current text are skipped, so a pick always changes the text whenever
    // another quote exists. With three quotes, one of them shown, the pick is between the other
    // two.
    for (const auto& quote : quotesArray)
        if (quote != current) others.push_back(&quote);
    // No other quote: the text stays as it is.
    if (others.empty()) return;
    const std::string& quote =
        *others[core::RandomSource::shared().uniform(static_cast<std::uint32_t>(others.size()))];
    textTextView->setText(quote);
    deleteTextButton->setHidden(false);
    // The count comes from the quote's own UTF-16 length, since setText does not pass through the
    // change check.
    showRemainingCount(static_cast<long long>(txt::utf16Length(quote)));
}

// ---- DONE ----

void SCBEditTextViewController::presentAlert(const std::string& title, const std::string& message,
                                             std::vector<std::pair<std::string, int>> buttons,
                                             std::function<void(std::size_t)> chosen) {
    // Each button reports its index in the given order to chosen. Styles arrive as ints and are
    // cast back to AlertActionStyle.
    auto alert = ui::AlertController::create(title, message, ui::AlertControllerStyle::Alert);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        alert->addAction(ui::AlertAction::create(buttons[i].first, ui::AlertActionStyle(buttons[i].second),
                                                 [chosen, i](ui::AlertAction&) {
                                                     if (chosen) chosen(i);
                                                 }));
    presentViewController(alert, true, nullptr);
}

void SCBEditTextViewController::takeTextAndAccept() {
    // Copies the view's text into text, which acceptChanges and the delegate read.
    text = textTextView->text();
    acceptChanges();
}

void SCBEditTextViewController::doneButtonTapped() {
    const std::string typed = textTextView->text();
    // An empty text closes the screen without touching text and without calling the delegate.
    if (typed.empty()) {
        dismissViewController();
        return;
    }
    auto& defaults = core::UserDefaults::standard();
    // Writes false on first use so the key exists; the warning shows until "Don't Show Again"
    // stores true.
    if (!defaults.has(kTooShortDontShowAgainKey))
        SCBWriteUserDefault(core::Value(false), kTooShortDontShowAgainKey);
    const bool skipShortWarning = defaults.boolForKey(kTooShortDontShowAgainKey);
    // A quote is put in whole: one longer than a text may be is not taken.
    const slabtext::TextLength typedLength = slabtext::textLength(typed);
    // Done measures with slabtext::textLength, while typing used UTF-16 length. A quote put in by
    // the random button meets the limit only here.
    if (typedLength.characters > std::size_t(maxCharacterCount)) {
        presentAlert(SCBConstants::getLocalizedString("Text too long"),
                     formatted(SCBConstants::getLocalizedString(
                                   "Your text is too long. Please make it shorter than %d characters"),
                               maxCharacterCount),
                     {{SCBConstants::getLocalizedString("OK"), int(ui::AlertActionStyle::Default)}}, nullptr);
        return;
    }
    if (typedLength.lineBreaks > std::size_t(kMaxLineBreakCount)) {
        presentTooManyLineBreaksAlert();
        return;
    }
    // The UTF-16 length of getLongestSubString's result, or 0 when it gives none.
    const std::size_t longestWord = txt::utf16Length(getLongestSubString(typed).value_or(""));
    const std::size_t length = txt::utf16Length(typed);
    std::weak_ptr<SCBEditTextViewController> weak =
        std::static_pointer_cast<SCBEditTextViewController>(shared_from_this());

    if (forceManualLineBreaksSwitch->isOn()) {
        const bool hasLineBreak = typed.find('\n') != std::string::npos;
        // With the switch on, a text containing '\n' passes when longestWord is at most 20.
        // Without one, it also needs at most 30 units overall, so 35 units without a '\n' fails
        // even with short words. Only '\n' counts here.
        const bool passes = hasLineBreak ? longestWord <= 20 : length <= 30 && longestWord <= 20;
        if (!passes) {
            presentAlert(
                SCBConstants::getLocalizedString("Your text lines are too long!"),
                SCBConstants::getLocalizedString("You have manual line breaks turned on. Consider adding "
                                                 "some line breaks where you'd like your "
                                                 "text to get splitted into multiple lines.\n\nOtherwise, "
                                                 "turn manual line breaks off and leave "
                                                 "it to Scriblo to handle things automatically."),
                {{SCBConstants::getLocalizedString("OK, let me change the text"),
                  int(ui::AlertActionStyle::Cancel)},
                 {SCBConstants::getLocalizedString("No, continue as is"),
                  int(ui::AlertActionStyle::Default)}},
                [weak](std::size_t chosen) {
                    // Index 1 is "No, continue as is" and accepts; index 0 just closes the alert
                    // so the text can be edited.
                    if (auto screen = weak.lock(); screen && chosen == 1) screen->takeTextAndAccept();
                });
            return;
        }
    }
    // Texts over 14 units, or any text once the warning is turned off, are accepted directly;
    // exactly 14 units still shows the warning.
    if (length > 14 || skipShortWarning) {
        takeTextAndAccept();
        return;
    }
    presentAlert(
        SCBConstants::getLocalizedString("Your text is too short"),
        SCBConstants::getLocalizedString(
            "Scriblo creates much cooler text styles if you type in some longer text"),
        {{SCBConstants::getLocalizedString("Change"), int(ui::AlertActionStyle::Default)},
         {SCBConstants::getLocalizedString("Continue Anyway"), int(ui::AlertActionStyle::Default)},
         {SCBConstants::getLocalizedString("Don't Show Again"), int(ui::AlertActionStyle::Destructive)}},
        [weak](std::size_t chosen) {
            auto screen = weak.lock();
            if (!screen || chosen == 0) return;
            // Index 2 stores the opt-out and then accepts, index 1 accepts this once, and index 0
            // leaves the text to be changed.
            if (chosen == 2) SCBWriteUserDefault(core::Value(true), kTooShortDontShowAgainKey);
            screen->takeTextAndAccept();
        });
}

void SCBEditTextViewController::acceptChanges() {
    // The switch state is saved on every accept, before the special-character warning and the
    // delegate, so it stays saved even if the user then picks Change.
    SCBWriteUserDefault(core::Value(forceManualLineBreaksSwitch->isOn()), kForcesManualLineBreaksKey);
    std::weak_ptr<SCBEditTextViewController> weak =
        std::static_pointer_cast<SCBEditTextViewController>(shared_from_this());
    auto finish = [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        screen->view()->endEditing(true);
        // A text the delegate declines stays here to be changed, the keyboard on it again.
        if (auto delegate = screen->delegate.lock();
            delegate && !delegate->editTextViewControllerDismissedWithText(*screen, screen->text)) {
            screen->textTextView->becomeFirstResponder();
            return;
        }
        screen->dismissViewController();
    };
    // Checks the stored text that was just taken from the view.
    const auto found = specialCharactersInText(text);
    if (found.empty()) {
        finish();
        return;
    }
    std::string joined;
    // Joins the found letters with ", ", for example "é, ñ".
    for (const auto& character : found)
        joined += (joined.empty() ? "" : ", ") + character;
    std::string message = SCBConstants::getLocalizedString(
        "Your text contains special characters (%@) that might not be displayed correctly. Would you like to "
        "continue?");
    // Only the first "%@" of the localized message is replaced; a translation without one shows no
    // letters.
    if (const auto at = message.find("%@"); at != std::string::npos) message.replace(at, 2, joined);
    presentAlert(SCBConstants::getLocalizedString("Warning"), message,
                 {{SCBConstants::getLocalizedString("Change"), int(ui::AlertActionStyle::Cancel)},
                  {SCBConstants::getLocalizedString("OK"), int(ui::AlertActionStyle::Default)}},
                 [finish](std::size_t chosen) {
                     // Index 1 (OK) finishes; Change closes the alert and keeps the screen open
                     // for editing.
                     if (chosen == 1) finish();
                 });
}

void SCBEditTextViewController::cancelButtonTapped() {
    dismissViewController();
}

void SCBEditTextViewController::dismissViewController() {
    // Clearing the flag first stops the keyboard observers from moving the bar, and a late quote
    // answer from changing the text, while the screen closes.
    m_observingKeyboard = false;
    view()->endEditing(true);
    SCBBaseViewController::dismissViewController();
}
