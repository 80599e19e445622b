// The word map of the web page: the words the program holds, drawn as
// `kivo --map` draws them (the DOT text comes from the program,
// kivo_web_word_map), laid out by Graphviz compiled to WebAssembly (viz.js,
// copied here by the build). The page imports this module, and with it
// viz.js, only when the map is first opened.
//
// The map opens over the screen with the words that have most links;
// clicking a word shows it with the words one link away, either way.
import { instance } from './viz.js';

const kTop = 150;              // as kivo --map --top
const kNeighbourDepth = 1;

let layout = null;   // Graphviz, once loaded
let panel = null;
let program = null;  // the page's side (page.js): wordMapDot(around, depth, top)

const style = `
  #word-map { position: fixed; inset: 0; z-index: 10; overflow: auto; background: #fff; color: #000;
              font: 16px/1.4 system-ui, sans-serif; padding: 8px 16px; box-sizing: border-box; }
  #word-map header { display: flex; gap: 12px; align-items: center; flex-wrap: wrap; }
  #word-map h2 { font-size: 1.1em; margin: 0; }
  #word-map button { font: inherit; }
  #word-map svg { max-width: 100%; height: auto; }
  #word-map g.node { cursor: pointer; }
`;

function makePanel() {
  const sheet = document.createElement('style');
  sheet.textContent = style;
  document.head.appendChild(sheet);

  const section = document.createElement('section');
  section.id = 'word-map';
  section.setAttribute('role', 'dialog');
  section.setAttribute('aria-label', 'Word map');
  section.tabIndex = -1;
  section.innerHTML =
    '<header><h2>Word map</h2><span id="word-map-shows" role="status"></span>' +
    '<button type="button" id="word-map-all">Most linked words</button>' +
    '<button type="button" id="word-map-close">Close</button></header>' +
    '<div id="word-map-drawing"></div>';
  document.body.appendChild(section);
  section.querySelector('#word-map-all').addEventListener('click', () => draw(''));
  section.querySelector('#word-map-close').addEventListener('click', close);
  // Keys in the map are the map's, not typing for the program.
  section.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') close();
    event.stopPropagation();
  });
  return section;
}

function close() {
  panel.hidden = true;
  document.getElementById('keys').focus();   // where the page takes typed keys
}

// Draws the most linked words, or those around one word.
function draw(around) {
  const dot = program.wordMapDot(around, kNeighbourDepth, kTop);
  const drawing = panel.querySelector('#word-map-drawing');
  const shows = panel.querySelector('#word-map-shows');
  drawing.replaceChildren();
  const svg = layout.renderSVGElement(dot);
  const words = svg.querySelectorAll('g.node');
  if (words.length === 0) {
    shows.textContent = 'No words yet: type a line first.';
    return;
  }
  shows.textContent = around
    ? 'Around ' + around + ': ' + words.length + ' words. Click a word to go on.'
    : 'The ' + words.length + ' words with most links. Click a word for its neighbours.';
  for (const word of words) {
    const label = word.querySelector('text');
    if (!label) continue;
    word.setAttribute('role', 'button');
    word.setAttribute('aria-label', label.textContent);
    word.addEventListener('click', () => draw(label.textContent));
  }
  drawing.appendChild(svg);
}

export async function openWordMap(page) {
  program = page;
  if (!layout) layout = await instance();
  if (!panel) panel = makePanel();
  panel.hidden = false;
  draw('');
  panel.focus();
}
