#!/usr/bin/env python3
"""A small stand-in for a station's control service, for the demo: it serves a control page
at /control/?iframe=0 on [::1]:8899 (velomar's default address) and a little JSON API that
the page's buttons call. Python standard library only; state lives in memory.

    scripts/demo_service.py [--port PORT]
"""

import argparse
import json
import socket
import threading
import time
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

STATION = "Sorting line 2"
# Items sorted per minute over the last half hour, with a short stop for a jam.
HISTORY = [176, 181, 179, 184, 182, 178, 180, 185, 183, 177, 96, 0, 0, 88, 172, 179, 183,
           186, 181, 178, 182, 184, 180, 176, 179, 183, 185, 182, 179, 180]


class Line:
    """The simulated machine behind the page: a sorting line that can run, pause, test
    itself and have its counters reset."""

    def __init__(self):
        self._lock = threading.Lock()
        self._started = time.monotonic()
        self.state = "running"
        self.sorted = 18_342
        self.rejected = 57
        self.events = []
        # A plausible recent past, so the page has something to show from the start.
        for minutes_ago, message in ((22, "jam at infeed reported"),
                                     (19, "jam cleared, line restarted"),
                                     (8, "operator shift B signed in")):
            self._log(message, time.time() - 60 * minutes_ago)
        self._log("service started")

    def status(self):
        with self._lock:
            if self.state == "running":
                self.sorted += 3
            return {
                "history": HISTORY,
                "station": STATION,
                "state": self.state,
                "sorted": self.sorted,
                "rejected": self.rejected,
                "throughput": 180 if self.state == "running" else 0,
                "temperature": 41.5 if self.state == "running" else 33.0,
                "uptime": int(time.monotonic() - self._started),
                "events": self.events[-6:],
            }

    def command(self, name):
        """Run a command by name; returns (HTTP status, message)."""
        with self._lock:
            if name == "start":
                if self.state == "running":
                    return HTTPStatus.CONFLICT, "the line is already running"
                self.state = "running"
            elif name == "pause":
                if self.state != "running":
                    return HTTPStatus.CONFLICT, "the line is not running"
                self.state = "paused"
            elif name == "self-test":
                self._log("self-test passed: 12 of 12 checks")
                return HTTPStatus.OK, "self-test passed: 12 of 12 checks"
            elif name == "reset-counters":
                self.sorted = self.rejected = 0
            else:
                return HTTPStatus.NOT_FOUND, f"unknown command '{name}'"
            message = {"start": "line started", "pause": "line paused",
                       "reset-counters": "counters reset"}[name]
            self._log(message)
            return HTTPStatus.OK, message

    def _log(self, message, when=None):
        self.events.append({"time": time.strftime("%H:%M:%S", time.localtime(when)),
                            "message": message})


PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Sorting line 2 - control</title>
<style>
  :root { --ink: #1d2733; --muted: #5f6b7a; --line: #d8dee6; --ok: #1f883d;
          --warn: #b7791f; --bad: #c62828; --accent: #17324d; }
  * { box-sizing: border-box; }
  body { margin: 0; font: 18px/1.4 "DejaVu Sans", system-ui, sans-serif; color: var(--ink);
         background: #eef2f6; }
  header { display: flex; align-items: center; gap: 24px; height: 88px; padding: 0 40px;
           background: var(--accent); color: #fff; }
  header h1 { margin: 0; font-size: 30px; font-weight: 600; }
  header .clock { margin-left: auto; font-size: 22px; opacity: .85; }
  .pill { padding: 6px 16px; border-radius: 999px; font-size: 16px; font-weight: 600;
          text-transform: uppercase; letter-spacing: .06em; background: #5f6b7a; }
  .pill.running { background: var(--ok); }
  .pill.paused { background: var(--warn); }
  main { display: grid; grid-template-columns: 2fr 1fr; gap: 32px; padding: 32px 40px;
         height: calc(100vh - 88px); }
  .left { display: grid; grid-template-rows: auto 1fr; gap: 32px; min-height: 0; }
  .tiles { display: grid; grid-template-columns: repeat(3, 1fr); gap: 24px; }
  .tile, .panel { background: #fff; border: 1px solid var(--line); border-radius: 12px;
                  padding: 24px 28px; }
  .tile .label { color: var(--muted); font-size: 16px; text-transform: uppercase;
                 letter-spacing: .05em; }
  .tile .value { font-size: 44px; font-weight: 600; margin-top: 8px; }
  .unit { font-size: 20px; color: var(--muted); font-weight: 400; }
  h2 .unit { font-size: 16px; }
  h2 { margin: 0 0 16px; font-size: 20px; }
  .actions { display: grid; grid-template-columns: repeat(2, 1fr); gap: 16px; }
  button { font: inherit; font-weight: 600; padding: 18px; border-radius: 10px;
           border: 2px solid var(--accent); background: #fff; color: var(--accent);
           cursor: pointer; }
  button.primary { background: var(--accent); color: #fff; }
  button:active { transform: translateY(1px); }
  #result { margin-top: 20px; min-height: 56px; padding: 14px 18px; border-radius: 10px;
            background: #f4f6f9; color: var(--muted); }
  #result.ok { background: #e6f4ea; color: var(--ok); }
  #result.error { background: #fdecea; color: var(--bad); }
  .side { display: grid; grid-template-rows: auto 1fr; gap: 32px; min-height: 0; }
  .chart { display: flex; flex-direction: column; }
  .bars { flex: 1; display: flex; align-items: flex-end; gap: 6px; margin-top: 8px;
          border-bottom: 2px solid var(--line); }
  .bars div { flex: 1; background: #3b6e9e; border-radius: 4px 4px 0 0; min-height: 2px; }
  .bars div.low { background: var(--warn); }
  .axis { display: flex; justify-content: space-between; color: var(--muted);
          font-size: 15px; margin-top: 8px; }
  ol { list-style: none; margin: 0; padding: 0; }
  li { display: flex; gap: 16px; padding: 10px 0; border-top: 1px solid var(--line); }
  li:first-child { border-top: 0; }
  li time { color: var(--muted); font-variant-numeric: tabular-nums; }
</style>
</head>
<body>
<header>
  <h1>Sorting line 2</h1>
  <span id="state" class="pill">connecting</span>
  <span class="clock" id="clock"></span>
</header>
<main>
  <div class="left">
  <section class="tiles">
    <div class="tile"><div class="label">Items sorted</div><div class="value" id="sorted">-</div></div>
    <div class="tile"><div class="label">Rejected</div><div class="value" id="rejected">-</div></div>
    <div class="tile"><div class="label">Throughput</div>
      <div class="value"><span id="throughput">-</span> <span class="unit">items/min</span></div></div>
    <div class="tile"><div class="label">Motor temperature</div>
      <div class="value"><span id="temperature">-</span> <span class="unit">&deg;C</span></div></div>
    <div class="tile"><div class="label">Uptime</div><div class="value" id="uptime">-</div></div>
    <div class="tile"><div class="label">Reject rate</div>
      <div class="value"><span id="rate">-</span> <span class="unit">%</span></div></div>
  </section>
  <section class="panel chart">
    <h2>Throughput, last 30 minutes <span class="unit">(items/min)</span></h2>
    <div class="bars" id="bars"></div>
    <div class="axis"><span>30 min ago</span><span>15 min ago</span><span>now</span></div>
  </section>
  </div>
  <div class="side">
    <section class="panel">
      <h2>Line control</h2>
      <div class="actions">
        <button class="primary" data-command="start">Start line</button>
        <button data-command="pause">Pause line</button>
        <button data-command="self-test">Run self-test</button>
        <button data-command="reset-counters">Reset counters</button>
      </div>
      <div id="result">Choose an action.</div>
    </section>
    <section class="panel">
      <h2>Recent events</h2>
      <ol id="events"></ol>
    </section>
  </div>
</main>
<script>
  const $ = (id) => document.getElementById(id);
  const number = (n) => n.toLocaleString("en-US");
  function duration(seconds) {
    const h = Math.floor(seconds / 3600), m = Math.floor(seconds / 60) % 60;
    return h ? `${h} h ${m} min` : `${m} min ${seconds % 60} s`;
  }
  function show(status) {
    $("state").textContent = status.state;
    $("state").className = "pill " + status.state;
    $("sorted").textContent = number(status.sorted);
    $("rejected").textContent = number(status.rejected);
    $("throughput").textContent = status.throughput;
    $("temperature").textContent = status.temperature.toFixed(1);
    $("uptime").textContent = duration(status.uptime);
    const total = status.sorted + status.rejected;
    $("rate").textContent = total ? (100 * status.rejected / total).toFixed(2) : "0.00";
    const peak = Math.max(...status.history, 1);
    $("bars").replaceChildren(...status.history.map((value) => {
      const bar = document.createElement("div");
      bar.style.height = (100 * value / peak) + "%";
      bar.className = value < 150 ? "low" : "";
      bar.title = value + " items/min";
      return bar;
    }));
    $("events").replaceChildren(...status.events.slice().reverse().map((e) => {
      const item = document.createElement("li");
      const time = document.createElement("time");
      time.textContent = e.time;
      item.append(time, e.message);
      return item;
    }));
  }
  async function refresh() {
    try {
      const response = await fetch("/api/status", { cache: "no-store" });
      show(await response.json());
    } catch (error) {
      $("state").textContent = "offline";
      $("state").className = "pill";
    }
  }
  for (const button of document.querySelectorAll("button[data-command]")) {
    button.addEventListener("click", async () => {
      const result = $("result");
      try {
        const response = await fetch("/api/command/" + button.dataset.command, { method: "POST" });
        const body = await response.json();
        result.textContent = body.message;
        result.className = response.ok ? "ok" : "error";
      } catch (error) {
        result.textContent = "The service did not answer.";
        result.className = "error";
      }
      refresh();
    });
  }
  function tick() { $("clock").textContent = new Date().toLocaleTimeString("en-GB"); }
  tick();
  setInterval(tick, 1000);
  refresh();
  setInterval(refresh, 2000);
</script>
</body>
</html>
"""


class Handler(BaseHTTPRequestHandler):
    line = Line()

    def do_GET(self):
        path = urlsplit(self.path).path
        if path == "/":
            self._send(HTTPStatus.FOUND, b"", "text/plain", {"Location": "/control/?iframe=0"})
        elif path == "/control/":
            self._send(HTTPStatus.OK, PAGE.encode(), "text/html; charset=utf-8")
        elif path == "/api/status":
            self._json(HTTPStatus.OK, self.line.status())
        else:
            self._json(HTTPStatus.NOT_FOUND, {"message": "not found"})

    def do_POST(self):
        path = urlsplit(self.path).path
        prefix = "/api/command/"
        if not path.startswith(prefix):
            self._json(HTTPStatus.NOT_FOUND, {"message": "not found"})
            return
        status, message = self.line.command(path[len(prefix):])
        self._json(status, {"message": message, "state": self.line.state})

    def _json(self, status, value):
        self._send(status, json.dumps(value).encode(), "application/json")

    def _send(self, status, body, content_type, headers=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, format, *args):
        pass  # the demo's terminal belongs to velomar's log


class Server(ThreadingHTTPServer):
    address_family = socket.AF_INET6
    daemon_threads = True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8899)
    args = parser.parse_args()
    server = Server(("::1", args.port), Handler)
    print(f"demo service: http://[::1]:{args.port}/control/?iframe=0", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
