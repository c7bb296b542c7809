/*
 * Registers model, content and text-style archive classes through each group's own registration
 * function.
 */
#include "app/SCBArchiveClasses.h"

#include "content/SCBContentArchiving.h"
#include "model/SCBProject.h"
#include "textstyles/SCBSlabTextStyle.h"

void registerArchiveClasses() {
    registerModelArchiveClasses();
    registerContentArchiveClasses();
    registerTextStyleArchiveClasses();
}
