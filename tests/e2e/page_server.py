"""The HTTP server on [::1] that serves a test's pages: routes set per test, a log of the
requests it answered, and POST /report, where page script sends results back as JSON. It can
be stopped and started again on the same port, as a station's service goes down and up."""

import json
import socket
import threading
import time
from dataclasses import dataclass, field
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

from polling import wait_for

REPORT_PATH = "/report"


@dataclass(frozen=True)
class Response:
    status: int = 200
    body: bytes = b""
    content_type: str = "text/html; charset=utf-8"
    headers: dict = field(default_factory=dict)


@dataclass(frozen=True)
class Request:
    method: str
    path: str  # with the query, as the client sent it
    time: float  # time.monotonic() on arrival
    body: bytes


def html_page(html, status=200):
    return Response(status=status, body=html.encode())


class _IPv6Server(ThreadingHTTPServer):
    address_family = socket.AF_INET6
    daemon_threads = True


class PageServer:
    """Answers GET requests from `routes`: a path without its query mapped to a Response,
    or to a callable taking the Request and returning one. Other paths get 404."""

    def __init__(self, port=0):
        self.port = port
        self.routes = {}
        self._requests = []
        self._reports = []
        self._lock = threading.Lock()
        self._server = None
        self._thread = None

    def start(self):
        """Listen on [::1] and the port given at construction; port 0 takes a free port,
        which later starts reuse."""
        self._server = _IPv6Server(("::1", self.port), self._handler_class())
        self.port = self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()
        return self

    def stop(self):
        """Stop answering and close the listening socket (connections are then refused)."""
        if self._server is not None:
            self._server.shutdown()
            self._server.server_close()
            self._thread.join()
            self._server = None

    def url(self, path):
        return f"http://[::1]:{self.port}{path}"

    def requests(self, path=None):
        """Requests answered so far, optionally only those for `path` (compared with the
        query when `path` has one, without it otherwise)."""
        with self._lock:
            requests = list(self._requests)
        return [r for r in requests if path is None or _same_path(r.path, path)]

    def wait_for_request(self, path, timeout, after=0.0):
        """The first request for `path` that arrived after the monotonic time `after`."""
        return wait_for(lambda: next((r for r in self.requests(path) if r.time > after), None),
                        timeout, message=f"a request for {path}")

    def reports(self):
        with self._lock:
            return list(self._reports)

    def wait_for_report(self, predicate, timeout, message="a matching report"):
        """The first report (a decoded JSON value) for which predicate is true."""
        return wait_for(lambda: next((r for r in self.reports() if predicate(r)), None),
                        timeout, message=message)

    def _respond(self, request):
        with self._lock:
            self._requests.append(request)
        if request.method == "POST" and urlsplit(request.path).path == REPORT_PATH:
            try:
                report = json.loads(request.body)
            except json.JSONDecodeError as error:
                return Response(status=400, body=str(error).encode(), content_type="text/plain")
            with self._lock:
                self._reports.append(report)
            return Response(status=204)
        route = self.routes.get(urlsplit(request.path).path)
        if route is None:
            return Response(status=404, body=b"not found", content_type="text/plain")
        return route(request) if callable(route) else route

    def _handler_class(self):
        server = self

        class Handler(BaseHTTPRequestHandler):
            def do_GET(self):
                self._answer(b"")

            def do_POST(self):
                self._answer(self.rfile.read(int(self.headers.get("Content-Length", 0))))

            def do_OPTIONS(self):
                # Preflight of a cross-origin JSON report from a page of another origin.
                self._send(Response(status=204))

            def _answer(self, body):
                self._send(server._respond(Request(self.command, self.path, time.monotonic(),
                                                   body)))

            def _send(self, response):
                self.send_response(response.status)
                self.send_header("Content-Type", response.content_type)
                self.send_header("Content-Length", str(len(response.body)))
                self.send_header("Cache-Control", "no-store")
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Access-Control-Allow-Headers", "Content-Type")
                for name, value in response.headers.items():
                    self.send_header(name, value)
                self.end_headers()
                self.wfile.write(response.body)

            def log_message(self, format, *args):
                pass  # the request log above is what tests read

        return Handler


def _same_path(requested, wanted):
    return requested == wanted if "?" in wanted else urlsplit(requested).path == wanted
