// velomar's page script: runs at the start of every document in the main window's top-level
// frame, before the page's own scripts. Three independent blocks; each is set up even when
// an earlier one fails.
(() => {
    'use strict';

    const RETRY_DELAY = 3000;
    const CHECK_DELAY = 500;
    const SERVER_ERROR_MARKER = 'server error';
    const CONNECTION_MARKERS = [
        'err_connection_refused',
        'err_connection_reset',
        'err_name_not_resolved',
        'err_internet_disconnected',
        'this site can',
        'nie je možné',
    ];
    const CONNECTION_TITLE_MARKER = 'error';

    const callHost = (command) => {
        // Fire and forget: a missing bridge or a refused call changes nothing on the page.
        try {
            window.__SHELL__.invoke(command).catch(() => {});
        } catch {
        }
    };

    // Block 1: no scrollbars, no body margin. The script runs before the document is parsed,
    // so the head may not exist yet: the style goes in as soon as it does.
    try {
        const style = document.createElement('style');
        style.textContent =
            'body::-webkit-scrollbar { display: none; }\n' +
            'body { overflow: hidden !important; margin: 0; }';
        const place = () => {
            if (style.isConnected) {
                return true;
            }
            const parent = document.head;
            if (!parent) {
                return false;
            }
            parent.appendChild(style);
            return true;
        };
        if (!place()) {
            const observer = new MutationObserver(() => {
                if (place()) {
                    observer.disconnect();
                }
            });
            observer.observe(document, { childList: true, subtree: true });
            document.addEventListener('DOMContentLoaded', () => {
                observer.disconnect();
                // A document without a head still gets the style.
                if (!place() && document.documentElement) {
                    document.documentElement.appendChild(style);
                }
            }, { once: true });
        }
    } catch (error) {
        console.error(error);
    }

    // Block 2: one look at the page, CHECK_DELAY after the document started; a page that shows
    // a failed load gets a notice and is reloaded RETRY_DELAY later.
    const showNotice = (body, elements) => {
        body.replaceChildren(...elements);
        setTimeout(() => location.reload(), RETRY_DELAY);
    };
    const element = (tag, text) => {
        const node = document.createElement(tag);
        node.textContent = text;
        return node;
    };
    const checkForErrors = () => {
        const body = document.body;
        if (!body) {
            return;
        }
        const html = body.innerHTML.toLowerCase();
        if (html.includes(SERVER_ERROR_MARKER)) {
            console.error('Page loaded with server error. Retrying...');
            showNotice(body, [
                element('pre', '+====+\n|(::)|\n| )( |\n|(..)|\n+====+'),
                element('p', 'Retrying in 3 seconds...'),
            ]);
            return;
        }
        const title = document.title;
        if (CONNECTION_MARKERS.some((marker) => html.includes(marker)) ||
            (title && title.toLowerCase().includes(CONNECTION_TITLE_MARKER))) {
            console.error('Connection error detected. Retrying...');
            showNotice(body, [
                element('h1', 'Failed to load'),
                element('p', 'Connection error. Retrying in 3 seconds...'),
            ]);
        }
    };
    setTimeout(checkForErrors, CHECK_DELAY);

    // Block 3: the operator's shortcuts; the first matching row acts.
    const SHORTCUTS = [
        // shift, key, action
        [true, 'I', () => callHost('open_devtools_cmd')],
        [false, 'r', () => location.reload()],
        [false, 'f', () => callHost('toggle_fullscreen')],
        [true, 'V', () => callHost('restore_workarea')],
    ];
    document.addEventListener('keydown', (event) => {
        if (!event.ctrlKey) {
            return;
        }
        const row = SHORTCUTS.find(([shift, key]) => shift === event.shiftKey && key === event.key);
        if (!row) {
            return;
        }
        event.preventDefault();
        row[2]();
    });
})();
