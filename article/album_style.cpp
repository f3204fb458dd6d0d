/*
 * Supplies the album's style sheet as one constant raw string that AlbumHtml pastes into the head
 * of each page. Grid columns are at least 15em wide, so the column count follows the viewport
 * width.
 */
#include "article/album_style.h"

namespace yj {

// Colours are custom properties on :root, swapped for dark mode and for print. Each figure is
// positioned relative, with a .spot placed 1em above its top, so the "#g<n>" back link scrolls to
// just above the card. A figure matching :target becomes fixed with inset 0 and z-index 10,
// covering the page. Its link area flexes to fill the height, and the image switches from cover
// cropping to contain. The .view links, hidden everywhere else, are shown as a row. Print hides
// .view with !important, so a targeted figure also prints as a plain block.
const char* const kAlbumStyle = R"css(<style>
:root{color-scheme:light dark;--page:#f6f6f4;--text:#1f1f1f;--muted:#5f5f5f;--card:#fff;
--line:#dcdcd8;--bad:#a40000;--veil:#111;--veiltext:#f2f2f2}
@media (prefers-color-scheme:dark){:root{--page:#141414;--text:#e6e6e6;--muted:#a0a0a0;
--card:#1f1f1f;--line:#353535;--bad:#ff8a80}}
*{box-sizing:border-box}
html{scroll-behavior:smooth}
body{margin:0;font-family:"Noto Sans CJK SC","PingFang SC","Microsoft YaHei",sans-serif;
background:var(--page);color:var(--text);line-height:1.5}
a{color:inherit}
header{max-width:96em;margin:0 auto;padding:1.2em 1em .4em}
header h1{margin:0 0 .3em;font-size:1.6em;line-height:1.25}
header p{margin:.15em 0;color:var(--muted);overflow-wrap:anywhere}
header .warning{color:var(--bad)}
.grid{display:grid;grid-template-columns:repeat(auto-fill,minmax(15em,1fr));gap:1em;
max-width:96em;margin:0 auto;padding:1em}
.grid>figure{position:relative;margin:0;display:flex;flex-direction:column;background:var(--card);
border:1px solid var(--line);border-radius:6px;overflow:hidden}
.spot{position:absolute;top:-1em}
.open{display:block;aspect-ratio:4/3;background:var(--line);text-decoration:none}
.open img{display:block;width:100%;height:100%;object-fit:cover}
.open .failed{height:100%}
figcaption{padding:.5em .75em .6em;overflow-wrap:anywhere}
.number{font-weight:bold;margin-right:.6em}
.failed{margin:0;padding:1em;border:1px dashed var(--bad);color:var(--bad);overflow-wrap:anywhere}
.note{margin:0;padding:.4em .75em 0;color:var(--bad);font-size:.9em;overflow-wrap:anywhere}
.view{display:none}
.grid>figure:target{position:fixed;inset:0;z-index:10;border:0;border-radius:0;
background:var(--veil);color:var(--veiltext);overflow:auto}
figure:target .open{flex:1;min-height:0;aspect-ratio:auto;background:none;display:flex;
align-items:center;justify-content:center;padding:1em 1em 0;cursor:default}
figure:target .open img{width:100%;height:100%;object-fit:contain}
figure:target .open .failed{height:auto;max-width:40em}
figure:target figcaption,figure:target .note{text-align:center;font-size:1.05em}
figure:target .view{display:flex;justify-content:center;align-items:center;gap:.5em;
padding:0 1em 1em;flex-wrap:wrap}
.view a,.view span{padding:.35em .9em;border:1px solid rgba(255,255,255,.35);border-radius:4px;
text-decoration:none;white-space:nowrap}
.view a:hover,.view a:focus{background:rgba(255,255,255,.15)}
.view span{opacity:.35}
.view .count{border:0;opacity:.8}
@media print{
:root{--page:#fff;--text:#000;--muted:#333;--card:#fff;--line:#fff;--bad:#000}
body{background:#fff;color:#000}
.view{display:none!important}
.grid{display:block;max-width:none;padding:0}
.grid>figure,.grid>figure:target{position:static;display:block;margin:0 0 1.2em;border:0;
background:none;color:#000;overflow:visible;break-inside:avoid;page-break-inside:avoid}
.open,figure:target .open{display:block;aspect-ratio:auto;background:none;padding:0}
.open img,figure:target .open img{width:auto;height:auto;max-width:100%;max-height:85vh;
object-fit:contain}
figcaption,figure:target figcaption{text-align:left;padding:.3em 0 0}
a{text-decoration:none}
}
</style>
)css";

}  // namespace yj
