// Runs in the shell's own script world of the top-level frame: forwards the page's calls to
// the host and hands the replies back to the bridge in the page's world. The host delivers
// its events in this world too (a "__shell_event" for the bridge, see webview_gtk.cpp).
(() => {
    'use strict';
    const channel = window.webkit.messageHandlers.shell;
    document.addEventListener('__shell_invoke', (event) => {
        const message = event.detail;
        if (typeof message !== 'string') {
            return;
        }
        let id;
        try {
            id = JSON.parse(message).id;
        } catch {
            return;
        }
        const reply = (body) => document.dispatchEvent(
            new CustomEvent('__shell_reply', { detail: JSON.stringify({ id, ...body }) }));
        channel.postMessage(message).then(
            (value) => reply({ ok: true, value: JSON.parse(value) }),
            (error) => reply({ ok: false, error: String(error && error.message ? error.message : error) }));
    });
})();
