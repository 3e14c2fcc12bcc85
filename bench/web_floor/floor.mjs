// The floor of the page's start-up: the same core, instantiated by its own loader, and nothing else.
import ZelvanoCore from './zelvano_web.mjs';

await ZelvanoCore();
performance.mark('zelvano-ready');
document.body.dataset.ready = 'true';
