#pragma once

// Registers the archivable classes of the catalogues (SCBFont, SCBBackgroundImageObject and the
// URL objects their archives hold) with core::ArchiveRegistry; called at start-up and by tests.
void registerContentArchiveClasses();
