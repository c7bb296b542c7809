/*
 * Forward declarations of the web view types, and a shared pointer alias for WebView.
 */
#pragma once

#include <memory>

namespace web {

class WebView;
class WebViewDelegate;
struct URLRequest;
using WebViewPtr = std::shared_ptr<WebView>;

} // namespace web
