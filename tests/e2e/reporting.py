"""Test pages that report what they see back to the page server (POST /report), so a test
can read a page's state instead of guessing it from pixels."""

from page_server import html_page

# Defines report(data) for the page's own scripts; every report carries the page's path and a
# token that is new for each document, which tells a reload from the same document reporting
# twice.
REPORT_SCRIPT = """
<script>
const documentToken = Math.random().toString(36).slice(2);
function report(data) {
    // A beacon is delivered even when the page is being replaced (a reload, say).
    navigator.sendBeacon('/report', JSON.stringify({page: location.pathname,
                                                    document: documentToken, ...data}));
}
</script>
"""


def reporting_page(body, title="velomar e2e", head_script=""):
    """A page with report() available to `head_script`, which runs before the body exists."""
    return html_page(f"<!DOCTYPE html><html><head><title>{title}</title>{REPORT_SCRIPT}"
                     f"<script>{head_script}</script></head><body>{body}</body></html>")
