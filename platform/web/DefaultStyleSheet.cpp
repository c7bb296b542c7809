/*
 * Returns a fixed CSS text that sets each element's display role and hides the head's elements. It
 * gives block and list elements their usual spacing and gives headings their sizes in em. Nested
 * lists lose their outer margins. Tables get spaced, separate borders and one-pixel cell padding.
 * Images and form controls flow as inline blocks.
 */
#include "platform/web/PageContainer.h"

namespace web {

// What an element looks like before the page's own style: which elements are blocks, list items
// and table parts, and the usual margins and sizes of headings, paragraphs, lists and code.
const char* defaultStyleSheet() {
    // The raw string literal uses the delimiter css, so quotes and brackets in the CSS need no
    // escapes. It has static storage, so the returned pointer stays valid for the whole run.
    return R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5,
h6, noframes, ol, p, ul, center, dir, hr, menu, pre, article, aside, footer, header, hgroup, main, nav,
section, figure, figcaption, details, summary { display: block; }
head, script, style, link, meta, title, noscript, template, base, param { display: none; }
html { background-color: white; }
body { margin: 8px; color: black; font-family: sans-serif; font-size: 16px; line-height: normal; }
p, dl, blockquote, figure, pre { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
pre, code, kbd, samp, tt { font-family: monospace; }
pre { white-space: pre; }
small { font-size: 0.83em; }
big { font-size: 1.17em; }
sub { vertical-align: sub; font-size: 0.83em; }
sup { vertical-align: super; font-size: 0.83em; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
a:link, a[href] { color: #0645ad; text-decoration: underline; }
center { text-align: center; }
hr { border-top: 1px solid #888888; margin-top: 0.5em; margin-bottom: 0.5em; height: 0; }
ul, ol, menu, dir { margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
ul ul, ol ul, ul ol, ol ol { margin-top: 0; margin-bottom: 0; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
li { display: list-item; }
dd { margin-left: 40px; }
img { display: inline-block; }
table { display: table; border-spacing: 2px; border-collapse: separate; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }
input, button, select, textarea { display: inline-block; }
)css";
}

} // namespace web
