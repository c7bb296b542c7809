#pragma once
// Every class that an archive of this program holds (projects and their records, watermarks,
// catalogue records, text styles, slab texts and their decorations), registered with the archive
// registry in one place. The program calls it once at start-up, before anything is loaded: an
// archive holding an object of a class that is not registered fails to load rather than losing
// that object. Tests and fuzzers that read whole archives call it too; calling it again does no
// harm.

void registerArchiveClasses();
