// The editor's saves: the save with or without a fresh thumbnail, the copy of the design into its
// project, autosave, the save when the application leaves the foreground, BACK and closing.

#include "editor/SCBProjectEditViewController.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "Views/ImageEditorView/SCBElementsView.h"
#include "foundation/SCBConstants.h"
#include "foundation/UIViewExtension.h"
#include "model/SCBProjectsManager.h"
#include "model/SCBSharedObject.h"
#include "panels/SCBAdjustmentsView.h"
#include "platform/core/Dispatch.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SystemInfo.h"
#include "platform/gfx/ImageArchiving.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/ProgressHUD.h"

#include "foundation/QRVErrors.h"
#include "foundation/SCBNotificationNames.h"
#include "panels/SCBTextStylesListView.h"

void SCBProjectEditViewController::saveCurrentDesignAsProjectUpdatingThumbnail(
    bool updatingThumbnail, SaveCompletion completionBlock) {
    if (!m_saves) {
        std::weak_ptr<SCBProjectEditViewController> weak = self();
        m_saves = std::make_unique<project_saving::SaveQueue>(
            [weak](bool thumbnail, project_saving::SaveQueue::Completion done) {
                auto editor = weak.lock();
                if (!editor) return done(std::nullopt);
                editor->runSave(thumbnail, std::move(done));
            });
    }
    m_saves->save(updatingThumbnail, std::move(completionBlock));
    saveInprogress = m_saves->isSaving();
}

void SCBProjectEditViewController::runSave(bool updatingThumbnail, SaveCompletion done) {
    // A save writes the elements on the canvas. While a design opened again is still being built,
    // the project on disk is that design as long as nothing has changed, so there is nothing to
    // write (a quit goes at once); a change waits for the last element (the save queue holds the
    // quit back meanwhile).
    if (isRestoringProject() && !beganEditing) {
        done(std::nullopt);
        return;
    }
    // A thumbnail draws the text elements at rest: those still fading in come to rest now, since
    // a fade can last longer than a quit waits. A save without one writes the same records
    // whether they have or not.
    if (updatingThumbnail) bringFadingElementsToRest();
    if (isRestoringProject() || (updatingThumbnail && !m_elementsFadingIn.empty())) {
        saveInprogress = true;
        m_saveWhenSettled = [this, updatingThumbnail, done = std::move(done)]() mutable {
            runSave(updatingThumbnail, std::move(done));
        };
        return;
    }
    saveInprogress = true;
    auto project = startingProject ? startingProject : SCBProjectsManager::createProject();
    auto finish = [weak = std::weak_ptr<SCBProjectEditViewController>(self()),
                   done = std::move(done)](std::optional<core::Error> error) {
        if (auto editor = weak.lock())
            editor->saveInprogress = editor->m_saves && editor->m_saves->hasPendingSave();
        done(std::move(error));
    };
    if (!project) {
        finish(
            storeError(SCBStoreErrorCode::CannotCreateFolder, "The folder of a new project cannot be made"));
        return;
    }
    if (project->thumbnailImage) {
        saveWithThumbnail(project, updatingThumbnail, std::move(finish));
        return;
    }
    // A new project's first thumbnail, the background scaled down, is made on the background queue;
    // the save goes on here once it is there (the save queue's task keeps a quit waiting meanwhile).
    // The editor, the project and the completion are only moved through the worker, never let go
    // there.
    core::dispatchBackground([editor = self(), project, background = initialImage, updatingThumbnail,
                              finish = std::move(finish)]() mutable {
        gfx::ImagePtr thumbnail = project_saving::defaultThumbnail(background);
        core::dispatchMain([editor = std::move(editor), project = std::move(project),
                            thumbnail = std::move(thumbnail), updatingThumbnail,
                            finish = std::move(finish)]() mutable {
            if (!project->thumbnailImage) project->thumbnailImage = std::move(thumbnail);
            editor->saveWithThumbnail(project, updatingThumbnail, std::move(finish));
        });
    });
}

void SCBProjectEditViewController::saveWithThumbnail(const SCBProjectPtr& project, bool updatingThumbnail,
                                                     SaveCompletion finish) {
    if (!updatingThumbnail) {
        reflectChangesAndSaveProject(project, false, std::move(finish));
        return;
    }
    showFreezeFrame();
    auto editor = self();
    imageEditorView->getOutputImageAtResolution(
        project_saving::thumbnailSize(initialImageSize), false, false,
        [editor, project, finish = std::move(finish)](gfx::ImagePtr thumbnail) mutable {
            if (thumbnail) project->thumbnailImage = std::move(thumbnail);
            editor->hideFreezeFrame();
            editor->reflectChangesAndSaveProject(project, true, std::move(finish));
        });
}

void SCBProjectEditViewController::reflectChanges(SCBProject& project) {
    project.sharedObject = sharedObject;
    project.backgroundImage = initialImage;
    project.dimensions = initialImageSize;
    project.backgroundPositioningOffset = imageEditorView->mainImageViewPositioningOffset();
    project.backgroundZoomScale = imageEditorView->mainImageViewZoomScale();
    project.backgroundImageBrightness = adjustmentsView->brightnessValue;
    project.backgroundImageContrast = adjustmentsView->contrastValue;
    project.backgroundImageExposure = adjustmentsView->exposureValue;
    project.backgroundImageBlur = adjustmentsView->blurValue;
    project.backgroundImageSaturation = adjustmentsView->saturationValue;
    project.backgroundImageVibrancy = adjustmentsView->vibrancyValue;
    project.backgroundImageVignette = adjustmentsView->vignetteValue;
    project.overlay = imageEditorView->overlay();
    project.overlayIntensity = imageEditorView->overlayIntensity();
    project.filter = imageEditorView->filter();
    project.filterIntensity = imageEditorView->filterIntensity();
    std::vector<SCBSlabTextItemPtr> items;
    for (const auto& subview : imageEditorView->elementsView()->subviews())
        if (auto element = std::dynamic_pointer_cast<SCBSlabTextElementView>(subview))
            items.push_back(std::make_shared<SCBSlabTextItem>(element->slabText(), element->designData()));
    project.slabTextItems = std::move(items);
}

void SCBProjectEditViewController::reflectChangesAndSaveProject(const SCBProjectPtr& project,
                                                                bool refreshProjectsList,
                                                                SaveCompletion completionBlock) {
    reflectChanges(*project);

    std::weak_ptr<SCBProjectEditViewController> weak = self();
    SCBProjectsManager::saveProject(
        project, [weak, project, refreshProjectsList, completionBlock = std::move(completionBlock)](
                     bool success, std::optional<core::Error> error) {
            if (auto editor = weak.lock(); editor && success) {
                ++editor->m_succeededSaves;
                editor->startingProject = project;
                if (refreshProjectsList)
                    if (auto delegate = editor->delegate.lock())
                        delegate->projectEditViewControllerSavedProject(*editor, project);
            }
            if (!success && !error)
                error = storeError(SCBStoreErrorCode::CannotWrite, "The project could not be saved");
            if (completionBlock) completionBlock(std::move(error));
        });
}

core::Result<core::Data> SCBProjectEditViewController::designRecords() {
    auto design = std::make_shared<SCBProject>();
    reflectChanges(*design);
    return core::KeyedArchiver::archivedDataWithPictureStamps(design);
}

std::size_t SCBProjectEditViewController::designFingerprint() {
    // An erase drawn into a mask moves its version on, and a mask made again is other pixels. A
    // design that cannot be archived cannot be saved either: the same failure, the same number.
    auto archive = designRecords();
    if (archive && initialImage) {
        const core::Data background = core::ArchiveImageCodec<gfx::Image>::stamp(*initialImage);
        archive->insert(archive->end(), background.begin(), background.end());
    }
    const std::string_view bytes =
        archive ? std::string_view(reinterpret_cast<const char*>(archive->data()), archive->size())
                : std::string_view(archive.error().description);
    return std::hash<std::string_view>{}(bytes);
}

void SCBProjectEditViewController::triggerAutoSaveCurrentDesignAsProject() {
    if (autoSaveHandler) autoSaveHandler();
    if (!beganEditing) return;
    saveCurrentDesignAsProjectUpdatingThumbnail(false, [](std::optional<core::Error> error) {
        // Tried again at the next tick.
        if (error) core::log("Autosave failed: ", error->description);
    });
}

void SCBProjectEditViewController::saveForBackground() {
    saveCurrentDesignAsProjectUpdatingThumbnail(true, [](std::optional<core::Error> error) {
        if (error) core::log("Saving on leaving the foreground failed: ", error->description);
    });
}

void SCBProjectEditViewController::tappedBackButton() {
    if (!beganEditing) {
        dismissViewController();
        return;
    }
    ui::ProgressHUD::show();
    std::weak_ptr<SCBProjectEditViewController> weak = self();
    saveCurrentDesignAsProjectUpdatingThumbnail(true, [weak](std::optional<core::Error> error) {
        auto editor = weak.lock();
        if (!editor) return;
        if (error) {
            // The design stays open, so nothing is lost.
            ui::ProgressHUD::showErrorWithStatus(error->description);
            return;
        }
        ui::ProgressHUD::dismiss();
        editor->dismissViewController();
    });
}

void SCBProjectEditViewController::dismissViewController() {
    dismissViewControllerThen({});
}

void SCBProjectEditViewController::dismissViewControllerThen(std::function<void()> completion) {
    auto keep = self();
    m_observations.clear();
    sharedObject = std::make_shared<SCBSharedObject>();
    if (autoSaveTimer) autoSaveTimer->invalidate();
    imageEditorView->invalidate();
    textStylesListView->removeObservers();
    saveWatermarkPositioning();
    if (auto receiver = delegate.lock())
        receiver->projectEditViewControllerSavedProject(*this, startingProject);
    if (!completion) {
        SCBBaseViewController::dismissViewController();
        return;
    }
    // Through the screen that presented the editor, so that whatever the editor presents itself
    // (a panel's screen, the background picker) goes with it.
    if (auto* presenting = presentingViewController())
        presenting->dismissViewControllerAnimated(true, std::move(completion));
    else
        dismissViewControllerAnimated(true, std::move(completion));
}

void SCBProjectEditViewController::showFreezeFrame() {
    if (m_freezeFrameRenders++ > 0) return;
    const auto& area = *editingAreaCenteringView;
    editingAreaCenteringFakeView->setHidden(true);
    auto frame =
        getSnapshotWithSize(area, area.bounds().size, core::SystemInfo::shared().screenScale(), true);
    editingAreaCenteringFakeView->setImage(frame);
    editingAreaCenteringFakeView->setHidden(false);
}

void SCBProjectEditViewController::hideFreezeFrame() {
    if (m_freezeFrameRenders == 0 || --m_freezeFrameRenders > 0) return;
    editingAreaCenteringFakeView->setImage(nullptr);
    editingAreaCenteringFakeView->setHidden(true);
}
