// The fonts the application names, each mapped to an open font file installed at set-up: Debian
// font packages (absolute paths) and npm font packages (paths under
// <fonts prefix>/node_modules/@fontsource/). Several names share one file; the registry opens each
// file once. A slant makes an oblique style from an upright file (x' = x + slant * y); a look sets
// a capitals-only design in capitals, or draws the tiles or tape that no open font has.
//
// Above each row: what the named font is like, what stands in for it and why. A stand-in of the
// same family is the open release of that design; a look-alike is another open design of the same
// character, chosen for the styles that use the name.

#include "platform/text/FontTable.h"

namespace txt {

namespace {

constexpr FontTableEntry kEntries[] = {
    // Didone fat-face display -> Abril Fatface, 400 normal (same family). The same Google Fonts family.
    {"AbrilFatface-Regular", FontSource::Npm, "abril-fatface/files/abril-fatface-latin-400-normal.woff2",
     0.0},
    // Very fat all-caps display after Victorian wood type (freeware) -> Holtwood One SC, 400 normal, set in
    // capitals (look-alike). Heavy wood-type capitals; the file's small capitals would show a lower case the
    // original does not have. Lacks µ.
    {"Acknowledgement", FontSource::Npm, "holtwood-one-sc/files/holtwood-one-sc-latin-400-normal.woff2", 0.0,
     FaceLook::Capitals},
    // Rough horror display (judged from the "Horror" style that uses it) -> Creepster, 400 normal
    // (look-alike). Design not identified; Creepster gives the horror mood. Latin subset only (no latin-ext
    // file). Lacks ±.
    {"Againts", FontSource::Npm, "creepster/files/creepster-latin-400-normal.woff2", 0.0},
    // Decorative calligraphic face (not identified) -> Great Vibes, 400 normal (look-alike). Design not
    // identified; reuses a family already installed. Unnamed watermark record, never shown to the user.
    {"Amadeus", FontSource::Npm, "great-vibes/files/great-vibes-latin-400-normal.woff2", 0.0},
    // Hand-drawn condensed capitals, bold -> Amatic SC, 700 normal (same family). "Amatic" is the earlier
    // name of Amatic SC (same designer).
    {"Amatic-Bold", FontSource::Npm, "amatic-sc/files/amatic-sc-latin-700-normal.woff2", 0.0},
    // Hand-drawn condensed capitals -> Amatic SC, 400 normal (same family). The same Google Fonts family.
    {"AmaticSC-Regular", FontSource::Npm, "amatic-sc/files/amatic-sc-latin-400-normal.woff2", 0.0},
    // Rough textured display (judged from the "Chalkboard" style) -> Cabin Sketch, 400 normal (look-alike).
    // Design not identified; Cabin Sketch gives a chalk-drawn texture.
    {"Asfalto", FontSource::System, "/usr/share/fonts/truetype/cabinsketch/CabinSketch-Regular.ttf", 0.0},
    // Stylish handwritten script (judged from the "StylishHandwriting" style) -> Dancing Script, 400 normal
    // (look-alike). Design not identified; a lively casual script.
    {"Bammantoe", FontSource::System, "/usr/share/fonts/opentype/dancingscript/DancingScript-Regular.otf",
     0.0},
    // Condensed all-caps poster sans (freeware) -> Bebas Neue, 400 normal (Regular) (same family). Bebas Neue
    // is the open successor of Bebas by the same designer; PostScript name there is BebasNeueRegular.
    {"Bebas", FontSource::System, "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf", 0.0},
    // Angular techno sans with an inline stroke (freeware) -> Bungee Inline, 400 normal (look-alike). Keeps
    // the inline stroke; Bungee is blockier and upper-case only.
    {"Bender-Inline", FontSource::Npm, "bungee-inline/files/bungee-inline-latin-400-normal.woff2", 0.0},
    // Wide slab serif, extra bold -> BioRhyme, 800 normal (same family). The same Google Fonts family (npm id
    // is "biorhyme").
    {"BioRhyme-ExtraBold", FontSource::Npm, "biorhyme/files/biorhyme-latin-800-normal.woff2", 0.0},
    // Wide slab serif, extra light -> BioRhyme, 200 normal (same family). The same Google Fonts family.
    {"BioRhyme-ExtraLight", FontSource::Npm, "biorhyme/files/biorhyme-latin-200-normal.woff2", 0.0},
    // Wide slab serif -> BioRhyme, 400 normal (same family). The same Google Fonts family.
    {"BioRhyme-Regular", FontSource::Npm, "biorhyme/files/biorhyme-latin-400-normal.woff2", 0.0},
    // Distressed grunge display (judged from the "Captured" style) -> Rubik Distressed, 400 normal
    // (look-alike). Distressed texture kept; letter shapes differ.
    {"Boycott", FontSource::Npm, "rubik-distressed/files/rubik-distressed-latin-400-normal.woff2", 0.0},
    // Broken, distressed display -> Rubik Dirt, 400 normal (look-alike). Distressed texture kept; letter
    // shapes differ.
    {"Broken15", FontSource::Npm, "rubik-dirt/files/rubik-dirt-latin-400-normal.woff2", 0.0},
    // Casual brush script -> Kaushan Script, 400 normal (look-alike). A quick inked-brush script.
    {"BrushUp", FontSource::System, "/usr/share/fonts/opentype/kaushanscript/KaushanScript-Regular.otf", 0.0},
    // Casual brush lettering (companion of BrushUp) -> Caveat Brush, 400 normal (look-alike). Brush
    // handwriting; keeps the pair visually distinct from BrushUp.
    {"BrushUpToo", FontSource::Npm, "caveat-brush/files/caveat-brush-latin-400-normal.woff2", 0.0},
    // Rounded playful sans -> Bubblegum Sans, 400 normal (same family). The same Google Fonts family.
    {"BubblegumSans-Regular", FontSource::Npm, "bubblegum-sans/files/bubblegum-sans-latin-400-normal.woff2",
     0.0},
    // Worn military stencil (freeware) -> Black Ops One, 400 normal (look-alike). Military stencil; cleaner
    // edges than the original.
    {"Captureit", FontSource::Npm, "black-ops-one/files/black-ops-one-latin-400-normal.woff2", 0.0},
    // Bold hand-lettered block capitals, 1900-30s manner (commercial family) -> Londrina Solid, 900 normal
    // (Black), set in capitals (look-alike). Hand-drawn heavy block sans; its own lower case is not part of
    // the design.
    {"CharcuterieBlock-Bold", FontSource::Npm, "londrina-solid/files/londrina-solid-latin-900-normal.woff2",
     0.0, FaceLook::Capitals},
    // Hand-lettered retro script (same commercial family) -> Yellowtail, 400 normal (look-alike). 1930s-style
    // brush script.
    {"CharcuterieCursive", FontSource::Npm, "yellowtail/files/yellowtail-latin-400-normal.woff2", 0.0},
    // Decorative hand-lettered display (same commercial family) -> Righteous, 400 normal (look-alike).
    // Art-Deco flavoured display; the original's details were not checked.
    {"CharcuterieDeco", FontSource::Npm, "righteous/files/righteous-latin-400-normal.woff2", 0.0},
    // Condensed casual hand-lettered sans (same commercial family) -> Yanone Kaffeesatz, 400 normal (Regular)
    // (look-alike). Condensed, 1920s coffee-house feel. Unnamed watermark record, never shown.
    {"CharcuterieSans", FontSource::System,
     "/usr/share/fonts/opentype/yanone-kaffeesatz/YanoneKaffeesatz-Regular.otf", 0.0},
    // Extended hand-lettered serif capitals (same commercial family) -> Marcellus SC, 400 normal, set in
    // capitals (look-alike). Flared roman capitals; narrower and cleaner than the original.
    {"CharcuterieSerif", FontSource::Npm, "marcellus-sc/files/marcellus-sc-latin-400-normal.woff2", 0.0,
     FaceLook::Capitals},
    // Ultra-bold slab serif (OFL, but packaged in neither source) -> Alfa Slab One, 400 normal (look-alike).
    // Very close heavy slab.
    {"ChunkFive-Roman", FontSource::Npm, "alfa-slab-one/files/alfa-slab-one-latin-400-normal.woff2", 0.0},
    // Casual display paired with the inline face of the "Dubtronic" style (not identified) -> Caveat Brush,
    // 400 normal (look-alike). Design not identified; reuses a family already installed.
    {"Clutchee", FontSource::Npm, "caveat-brush/files/caveat-brush-latin-400-normal.woff2", 0.0},
    // Comic-book lettering (commercial) -> Comic Neue, 700 normal (Bold) (look-alike). Comic lettering.
    // Unnamed watermark record, never shown. (fonts-tomsontalks was tried: it lacks most of Latin-1.)
    {"ComicZineOT", FontSource::System, "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf", 0.0},
    // Letters printed on square word-game tiles -> League Spartan, 700 normal (Bold), drawn as tiles
    // (look-alike). No open tile font exists, so each capital is cut out of its own rounded square with its
    // point value in the corner.
    {"DJBLetterGameTiles3", FontSource::System,
     "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf", 0.0, FaceLook::Tiles},
    // Film-logo style heavy geometric capitals (freeware) -> Russo One, 400 normal, set in capitals
    // (look-alike). Heavy squarish sans; no outline effect. (Orbitron 900 was tried and lacks much of
    // Latin-1.)
    {"DistantGalaxy", FontSource::Npm, "russo-one/files/russo-one-latin-400-normal.woff2", 0.0,
     FaceLook::Capitals},
    // Display capitals with an inline stroke (not identified) -> Monoton, 400 normal, set in capitals
    // (look-alike). Multi-line neon capitals; stronger effect than a single inline.
    {"DubtronicInline", FontSource::Npm, "monoton/files/monoton-latin-400-normal.woff2", 0.0,
     FaceLook::Capitals},
    // Rough dry-brush lettering (freeware) -> Mansalva, 400 normal (look-alike). Rough brush-marker strokes.
    {"Edo", FontSource::Npm, "mansalva/files/mansalva-latin-400-normal.woff2", 0.0},
    // Tall condensed display capitals (flags as League Gothic; not identified) -> Antonio, 700 normal (Bold),
    // set in capitals (look-alike). A condensed sans distinct from League Gothic.
    {"Everlong", FontSource::Npm, "antonio/files/antonio-latin-700-normal.woff2", 0.0, FaceLook::Capitals},
    // Vintage hand-lettered display, first of a pair (not identified) -> Damion, 400 normal (look-alike).
    // Design not identified; a retro script suiting the seasonal style. Shown in the watermark panel as
    // "Faith&Glory 1".
    {"FaithAndGloryOne", FontSource::Npm, "damion/files/damion-latin-400-normal.woff2", 0.0},
    // Vintage hand-lettered display, second of the pair (not identified) -> Pacifico, 400 normal
    // (look-alike). Design not identified; kept distinct from FaithAndGloryOne. Shown as "Faith&Glory 2".
    {"FaithAndGloryTwo", FontSource::Npm, "pacifico/files/pacifico-latin-400-normal.woff2", 0.0},
    // Playful decorative display (not identified) -> Bubblegum Sans, 400 normal (look-alike). Reuses a family
    // already installed. Unnamed watermark record, never shown.
    {"FancyPants", FontSource::Npm, "bubblegum-sans/files/bubblegum-sans-latin-400-normal.woff2", 0.0},
    // Bubbly decorative display -> Flavors, 400 normal (same family). The same Google Fonts family. Unnamed
    // watermark record, never shown. Lacks ± ™.
    {"Flavors-Regular", FontSource::Npm, "flavors/files/flavors-latin-400-normal.woff2", 0.0},
    // Classical roman capitals -> Forum, 400 normal (same family). The same Google Fonts family. Lacks ª ² ³
    // µ ¹ º ¼ ½ ¾.
    {"Forum", FontSource::Npm, "forum/files/forum-latin-400-normal.woff2", 0.0},
    // Heavy rounded poster display (freeware) -> Lilita One, 400 normal (look-alike). Heavy, slightly rounded
    // display.
    {"Gagalin", FontSource::Npm, "lilita-one/files/lilita-one-latin-400-normal.woff2", 0.0},
    // Not identified -> Quicksand, 500 normal (Medium) (look-alike). Neutral placeholder from a family
    // already installed. Unnamed watermark record, never shown.
    {"GartonMedium", FontSource::System, "/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf", 0.0},
    // Decorative display (freeware; not identified) -> Yellowtail, 400 normal (look-alike). Placeholder from
    // a family already installed. Unnamed watermark record, never shown.
    {"GondolaSD", FontSource::Npm, "yellowtail/files/yellowtail-latin-400-normal.woff2", 0.0},
    // Formal connected script -> Great Vibes, 400 normal (same family). The same Google Fonts family.
    {"GreatVibes-Regular", FontSource::Npm, "great-vibes/files/great-vibes-latin-400-normal.woff2", 0.0},
    // Comic lettering with serifs (freeware) -> Comic Neue, 400 normal (Regular) (look-alike). Comic
    // letterforms but no serifs. Unnamed watermark record, never shown.
    {"HVDComicSerifPro", FontSource::System, "/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf",
     0.0},
    // Heavy condensed poster sans (freeware) -> Anton, 400 normal (look-alike). Heavy condensed poster sans.
    {"HVDPoster", FontSource::Npm, "anton/files/anton-latin-400-normal.woff2", 0.0},
    // Neo-grotesque sans, bold (commercial) -> Nimbus Sans, 700 normal (Bold) (look-alike). URW's
    // metric-compatible clone. If AGPL is unwanted: TeX Gyre Heros Bold, fonts-texgyre,
    // /usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-bold.otf (GUST Font License).
    {"Helvetica-Bold", FontSource::System, "/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf", 0.0},
    // Whimsical storybook display -> Henny Penny, 400 normal (same family). The same Google Fonts family.
    // Latin subset only. Lacks … ™.
    {"HennyPenny-Regular", FontSource::Npm, "henny-penny/files/henny-penny-latin-400-normal.woff2", 0.0},
    // Condensed Western slab display (pay-what-you-want) -> Smokum, 400 normal (look-alike). Condensed
    // Western slab.
    {"Homestead-Display", FontSource::Npm, "smokum/files/smokum-latin-400-normal.woff2", 0.0},
    // Embossed label-tape lettering (freeware) -> Dosis, 700 normal (Bold), drawn as tape (look-alike). No
    // open label-tape font exists, so rounded capitals are cut out of one continuous band, spaced out as a
    // label maker does.
    {"ImpactLabel", FontSource::System, "/usr/share/fonts/opentype/dosis/Dosis-Bold.otf", 0.0,
     FaceLook::Tape},
    // Bold slanted comic-title lettering (freeware) -> Bangers, 400 normal (look-alike). Comic-title
    // capitals.
    {"KomikaAxis", FontSource::Npm, "bangers/files/bangers-latin-400-normal.woff2", 0.0},
    // Comic-book hand lettering, italic (freeware) -> Comic Neue, 400 italic (look-alike). Comic hand
    // lettering with a real italic.
    {"KomikaHand-Italic", FontSource::System, "/usr/share/fonts/opentype/comic-neue/ComicNeue-Italic.otf",
     0.0},
    // Not identified -> Quicksand, 400 normal (Regular) (look-alike). Neutral placeholder from a family
    // already installed. Unnamed watermark record, never shown.
    {"Komoda-Regular", FontSource::System, "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf", 0.0},
    // Felt-pen cursive script -> Kristi, 400 normal (same family). The same family; the file's PostScript
    // name is Kristi. Lacks ‚ „ ‹ › € ™.
    {"Kristi", FontSource::System, "/usr/share/fonts/truetype/kristi/Kristi.ttf", 0.0},
    // Script (freeware; not identified) -> Alex Brush, 400 normal (look-alike). Design not identified. Shown
    // in the watermark panel as "Last Paradise".
    {"LastParadise", FontSource::Npm, "alex-brush/files/alex-brush-latin-400-normal.woff2", 0.0},
    // Condensed gothic sans, italic -> League Gothic, 400 normal, slanted by the renderer (same family, style
    // missing). Same family, but the packaged release has no italic; apply an oblique transform (about 12
    // degrees).
    {"LeagueGothic-Italic", FontSource::Npm, "league-gothic/files/league-gothic-latin-400-normal.woff2",
     kObliqueSlant},
    // Condensed gothic sans -> League Gothic, 400 normal (same family). The same family.
    {"LeagueGothic-Regular", FontSource::Npm, "league-gothic/files/league-gothic-latin-400-normal.woff2",
     0.0},
    // Bold geometric sans -> League Spartan, 700 normal (Bold) (same family). The same family; the file's
    // PostScript name is LeagueSpartan-Bold.
    {"LeagueSpartan-Bold", FontSource::System,
     "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf", 0.0},
    // Bold condensed connected script (version 1.4) -> Lobster, 400 normal (same family). The same family,
    // release 2.1 instead of 1.4. Debian's fonts-lobster is not used: its lobster.otf is Lobster Two Bold
    // Italic.
    {"Lobster1.4", FontSource::Npm, "lobster/files/lobster-latin-400-normal.woff2", 0.0},
    // Display face set in capitals in the "The Old Northern People" style (not identified) -> IM Fell English
    // SC, 400 normal (look-alike). Design not identified; old-printing capitals suit the style's name. Latin
    // subset only.
    {"Matiz", FontSource::Npm, "im-fell-english-sc/files/im-fell-english-sc-latin-400-normal.woff2", 0.0},
    // Heavy geometric sans with rust texture (free demo) -> Rubik Dirt, 400 normal (look-alike). Heavy sans
    // with a dirt texture.
    {"NexaRustSans-Black03", FontSource::Npm, "rubik-dirt/files/rubik-dirt-latin-400-normal.woff2", 0.0},
    // Textured brush script, set in lower case (free demo) -> Damion, 400 normal (look-alike). Retro script
    // without texture.
    {"NexaRustScriptH-02", FontSource::Npm, "damion/files/damion-latin-400-normal.woff2", 0.0},
    // Heavy slab with drop shadow and texture (free demo) -> Ultra, 400 normal (look-alike). Heavy slab;
    // shadow and texture are lost.
    {"NexaRustSlab-BlackShadow03", FontSource::Npm, "ultra/files/ultra-latin-400-normal.woff2", 0.0},
    // Very condensed rounded sans (OFL, but packaged in neither source) -> Dosis, 500 normal (Medium)
    // (look-alike). Rounded and narrow, but less condensed than the original.
    {"OstrichSansRounded-Medium", FontSource::System, "/usr/share/fonts/opentype/dosis/Dosis-Medium.otf",
     0.0},
    // Felt-marker capitals -> Permanent Marker, 400 normal (same family). The same Google Fonts family. Latin
    // subset only. Lacks ™.
    {"PermanentMarker", FontSource::Npm, "permanent-marker/files/permanent-marker-latin-400-normal.woff2",
     0.0},
    // Heavy brush script (free) -> Leckerli One, 400 normal (look-alike). Fat hand-drawn script. Lacks … ™.
    {"Pincoyablack-Black", FontSource::System,
     "/usr/share/fonts/truetype/leckerli-one/LeckerliOne-Regular.ttf", 0.0},
    // High-contrast transitional serif, italic -> Playfair Display, 400 italic (same family). The same Google
    // Fonts family. Lacks µ.
    {"PlayfairDisplay-Italic", FontSource::Npm,
     "playfair-display/files/playfair-display-latin-400-italic.woff2", 0.0},
    // High-contrast transitional serif, small capitals -> Playfair Display SC, 400 normal (same family). The
    // same Google Fonts family. Lacks µ.
    {"PlayfairDisplaySC-Regular", FontSource::Npm,
     "playfair-display-sc/files/playfair-display-sc-latin-400-normal.woff2", 0.0},
    // Heavy blocky all-caps sans (freeware) -> Bungee, 400 normal (look-alike). Blocky capitals.
    {"PorterSansBlock", FontSource::Npm, "bungee/files/bungee-latin-400-normal.woff2", 0.0},
    // Rounded geometric sans, bold -> Quicksand, 700 normal (Bold) (same family). The same family; same
    // PostScript name.
    {"Quicksand-Bold", FontSource::System, "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf", 0.0},
    // Rounded geometric sans, light -> Quicksand, 300 normal (Light) (same family). The same family; same
    // PostScript name.
    {"Quicksand-Light", FontSource::System, "/usr/share/fonts/truetype/quicksand/Quicksand-Light.ttf", 0.0},
    // Rounded geometric sans -> Quicksand, 400 normal (Regular) (same family). The same family; same
    // PostScript name.
    {"Quicksand-Regular", FontSource::System, "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf",
     0.0},
    // Quicksand drawn with dashed strokes (original OFL release) -> Quicksand, 300 normal (Light) (same
    // family, style missing). Same skeleton, but the Dash style is not packaged; strokes are solid.
    {"QuicksandDash-Regular", FontSource::System, "/usr/share/fonts/truetype/quicksand/Quicksand-Light.ttf",
     0.0},
    // Condensed gothic display, Alternate Gothic No. 3 model (commercial; application theme font) -> Oswald,
    // 400 normal (look-alike). Oswald is a reworking of the Alternate Gothic model. League Gothic, a revival
    // of Alternate Gothic No. 1, is the narrower alternative.
    {"QuorvelAlternateGotNo3D", FontSource::Npm, "oswald/files/oswald-latin-400-normal.woff2", 0.0},
    // Bouncy cartoon display, bold (freeware) -> Luckiest Guy, 400 normal (look-alike). Cartoon display
    // capitals.
    {"SFToontime-Bold", FontSource::Npm, "luckiest-guy/files/luckiest-guy-latin-400-normal.woff2", 0.0},
    // Vintage display of the western and retro styles (not identified) -> Rye, 400 normal (look-alike).
    // Design not identified; Western poster face. Lacks ™.
    {"SedgwickCo", FontSource::Npm, "rye/files/rye-latin-400-normal.woff2", 0.0},
    // Chunky playful display -> Spicy Rice, 400 normal (same family). The same Google Fonts family.
    {"SpicyRice-Regular", FontSource::Npm, "spicy-rice/files/spicy-rice-latin-400-normal.woff2", 0.0},
    // Americana display (not identified) -> Ewert, 400 normal (look-alike). Design not identified; ornamented
    // Western capitals. Lacks µ ‚ € ™.
    {"Stars-&Stripes", FontSource::Npm, "ewert/files/ewert-latin-400-normal.woff2", 0.0},
    // Retro brush script (free) -> Pacifico, 400 normal (look-alike). Retro brush script.
    {"SwistblnkMonthoers", FontSource::Npm, "pacifico/files/pacifico-latin-400-normal.woff2", 0.0},
    // Classical Didot (OFL, but packaged in neither source) -> Old Standard TT, 400 normal (Regular)
    // (look-alike). Same designer and the same classicist model; lower contrast. Bodoni Moda
    // (@fontsource/bodoni-moda) is the higher-contrast alternative.
    {"TheanoDidot-Regular", FontSource::System,
     "/usr/share/fonts/truetype/fonts-oldstandard/OldStandard-Regular.ttf", 0.0},
    // Retro connected script, medium weight (commercial) -> Lobster Two, 700 italic (Bold Italic)
    // (look-alike). A retro connected script of the Lobster line, with which the original is often compared;
    // fewer alternates.
    {"ThirstyScriptMedium", FontSource::System,
     "/usr/share/fonts/opentype/lobstertwo/LobsterTwo-BoldItalic.otf", 0.0},
    // Not identified (used alone in the "RainyDays" style) -> Shadows Into Light, 400 normal (look-alike).
    // Design not identified; light handwriting. Shown in the watermark panel as "Tinet".
    {"Tinet", FontSource::Npm, "shadows-into-light/files/shadows-into-light-latin-400-normal.woff2", 0.0},
    // Quirky marker handwriting (freeware) -> Gochi Hand, 400 normal (look-alike). Casual marker handwriting.
    // Latin subset only. Lacks ™.
    {"TrashHand", FontSource::Npm, "gochi-hand/files/gochi-hand-latin-400-normal.woff2", 0.0},
    // Heavy geometric sans, capitals only (free demo) -> Montserrat, 800 normal (ExtraBold), set in capitals
    // (look-alike). A heavy geometric sans; the original has no lower case, so lower case is set with the
    // capitals.
    {"UniSansHeavyCAPS", FontSource::Npm, "montserrat/files/montserrat-latin-800-normal.woff2", 0.0,
     FaceLook::Capitals},
    // Americana display (not identified) -> Graduate, 400 normal (look-alike). Design not identified;
    // collegiate slab capitals. Latin subset only. Lacks ¤.
    {"UnitedStates", FontSource::Npm, "graduate/files/graduate-latin-400-normal.woff2", 0.0},
    // Freehand brush lettering (freeware) -> Caveat, 400 normal (look-alike). Casual brush-pen handwriting.
    {"WCManoNegraBta", FontSource::Npm, "caveat/files/caveat-latin-400-normal.woff2", 0.0},
    // Freehand brush lettering, bold (freeware) -> Caveat, 700 normal (Bold) (look-alike). Same family as the
    // regular's substitute, so the regular/bold pair is kept.
    {"WCManoNegraBta-Bold", FontSource::Npm, "caveat/files/caveat-latin-700-normal.woff2", 0.0},
    // Slab-serif display -> Wellfleet, 400 normal (same family). The same Google Fonts family. Unnamed
    // watermark record, never shown.
    {"Wellfleet-Regular", FontSource::Npm, "wellfleet/files/wellfleet-latin-400-normal.woff2", 0.0},
    // Flowing calligraphic script (freeware) -> WindSong, 400 normal (look-alike). Same name, different
    // design (Google's WindSong by another designer); also a flowing script.
    {"Windsong", FontSource::Npm, "windsong/files/windsong-latin-400-normal.woff2", 0.0},
    // Grotesque sans, black -> Work Sans, 900 normal (same family). The same family. Unnamed watermark
    // record, never shown.
    {"WorkSans-Black", FontSource::Npm, "work-sans/files/work-sans-latin-900-normal.woff2", 0.0},
    // Grotesque sans, extra light -> Work Sans, 200 normal (same family). The same family. Unnamed watermark
    // record, never shown.
    {"WorkSans-ExtraLight", FontSource::Npm, "work-sans/files/work-sans-latin-200-normal.woff2", 0.0},
    // Grotesque sans, hairline (1.x naming) -> Work Sans, 100 normal (same family). Hairline is an early name
    // of weight 100 (now Thin). Unnamed watermark record, never shown.
    {"WorkSans-Hairline", FontSource::Npm, "work-sans/files/work-sans-latin-100-normal.woff2", 0.0},
    // Grotesque sans, light -> Work Sans, 300 normal (same family). The same family.
    {"WorkSans-Light", FontSource::Npm, "work-sans/files/work-sans-latin-300-normal.woff2", 0.0},
    // Grotesque sans -> Work Sans, 400 normal (same family). The same family. Shown in the watermark panel as
    // "WorkSans".
    {"WorkSans-Regular", FontSource::Npm, "work-sans/files/work-sans-latin-400-normal.woff2", 0.0},
    // Grotesque sans, thin -> Work Sans, 100 normal (same family). Weight 100 in current naming. Early
    // releases, which had a Hairline style, appear to have used "Thin" for weight 200; if that naming was
    // meant, use files/work-sans-latin-200-normal.woff2.
    {"WorkSans-Thin", FontSource::Npm, "work-sans/files/work-sans-latin-100-normal.woff2", 0.0},
};

} // namespace

std::span<const FontTableEntry> fontTable() {
    return kEntries;
}

} // namespace txt
