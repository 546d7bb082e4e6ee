// The page-side bridge: window.__SHELL__.invoke(name, args) asks the host to run a host
// command or a built-in function and returns a Promise of its JSON reply;
// window.__SHELL__.listen(event, handler) registers a handler of the events the host emits
// (event.emit) and returns a Promise of the function that unregisters it.
// Page script cannot reach the host's message channel itself: that lives in a separate
// script world (relay.js), which forwards calls made by this page's top-level document only.
(() => {
    'use strict';
    if (window.__SHELL__) {
        return;
    }
    const pending = new Map();
    const handlers = new Map(); // listener id -> handler
    let lastId = 0;

    document.addEventListener('__shell_reply', (event) => {
        let reply;
        try {
            reply = JSON.parse(event.detail);
        } catch {
            return;
        }
        const call = pending.get(reply.id);
        if (!call) {
            return;
        }
        pending.delete(reply.id);
        if (reply.ok) {
            call.resolve(reply.value);
        } else {
            call.reject(new Error(reply.error));
        }
    });

    // A host event for one of this page's listeners: {"id", "event", "payload"}.
    document.addEventListener('__shell_event', (event) => {
        let message;
        try {
            message = JSON.parse(event.detail);
        } catch {
            return;
        }
        const handler = handlers.get(message.id);
        if (handler) {
            handler({ id: message.id, event: message.event, payload: message.payload });
        }
    });

    const invoke = (name, args) => new Promise((resolve, reject) => {
        const id = ++lastId;
        let message;
        try {
            message = JSON.stringify({ id, name: String(name), args: args === undefined ? null : args });
        } catch (error) {
            reject(error);
            return;
        }
        pending.set(id, { resolve, reject });
        document.dispatchEvent(new CustomEvent('__shell_invoke', { detail: message }));
    });

    const listen = async (event, handler) => {
        if (typeof handler !== 'function') {
            throw new TypeError('listen: the handler must be a function');
        }
        const id = await invoke('event.listen', { event });
        handlers.set(id, handler);
        return () => {
            handlers.delete(id);
            return invoke('event.unlisten', { id });
        };
    };

    Object.defineProperty(window, '__SHELL__', {
        value: Object.freeze({ invoke, listen }),
        enumerable: false,
        configurable: false,
        writable: false,
    });
})();
