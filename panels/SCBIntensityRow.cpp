/*
 * Builds the INTENSITY row as three free-standing views and lays them out under a strip inside a
 * given panel. makeInPanel must run first: it adds the container to the panel and the title and
 * slider to the container. installConstraints then ties all of them to the panel and the strip,
 * which needs them already in one view tree. The row is returned by value, and its shared pointers
 * keep the three views.
 */
#include "panels/SCBIntensityRow.h"

#include "foundation/SCBConstants.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/layout/LayoutConstraint.h"

SCBIntensityRow SCBIntensityRow::makeInPanel(ui::View& panel) {
    SCBIntensityRow row;
    row.container = ui::View::create();
    // It stays invisible until something raises its alpha.
    row.container->setAlpha(0);
    panel.addSubview(row.container);

    row.titleLabel = SCBLabel::create();
    row.titleLabel->setTextColor(*SCBUIManager::colorWithType(SCBColorTypeLightGrey));
    row.titleLabel->setTextAlignment(txt::TextAlignment::Center);
    row.titleLabel->setText(SCBConstants::getLocalizedUpperCaseString("INTENSITY"));
    row.container->addSubview(row.titleLabel);

    row.slider = std::make_shared<ui::Slider>();
    row.slider->setMinimumValue(0);
    row.slider->setMaximumValue(1);
    // The value is set after the range it must fall in.
    row.slider->setValue(1);
    row.container->addSubview(row.slider);
    return row;
}

void SCBIntensityRow::installConstraints(ui::View& panel, ui::View& strip, const SCBIntensityRow& row) {
    // Example: a text 70 wide gives t = 75, so the title is 75 wide, the slider is at least 220
    // wide and its centre sits 37.5 right of the panel's middle.
    const double t = row.titleLabel->textWidth() + 5;
    for (ui::View* placed : {&strip, row.container.get(), static_cast<ui::View*>(row.titleLabel.get()),
                             static_cast<ui::View*>(row.slider.get())})
        placed->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate({
        strip.heightAnchor().constraintEqualTo(71),
        strip.topAnchor().constraintEqualTo(panel.topAnchor()),
        strip.leftAnchor().constraintEqualTo(panel.leftAnchor()),
        strip.rightAnchor().constraintEqualTo(panel.rightAnchor()),
        row.container->topAnchor().constraintEqualTo(strip.bottomAnchor()),
        row.container->leftAnchor().constraintEqualTo(panel.leftAnchor()),
        row.container->rightAnchor().constraintEqualTo(panel.rightAnchor()),
        row.container->bottomAnchor().constraintEqualTo(panel.bottomAnchor()),
        row.slider->widthAnchor().constraintGreaterThanOrEqualTo(295 - t),
        row.slider->topAnchor().constraintEqualTo(strip.bottomAnchor()),
        row.slider->bottomAnchor().constraintEqualTo(row.container->bottomAnchor()),
        row.slider->centerXAnchor().constraintEqualTo(panel.centerXAnchor(), t / 2),
        row.titleLabel->widthAnchor().constraintEqualTo(t),
        row.titleLabel->heightAnchor().constraintEqualTo(50),
        row.titleLabel->rightAnchor().constraintEqualTo(row.slider->leftAnchor(), -10),
        row.titleLabel->centerYAnchor().constraintEqualTo(row.slider->centerYAnchor()),
    });
}
