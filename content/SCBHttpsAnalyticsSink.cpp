#include "content/SCBHttpsAnalyticsSink.h"

#include "platform/core/Log.h"

#include <curl/curl.h>

#include <cctype>

std::unique_ptr<SCBHttpsAnalyticsSink> SCBHttpsAnalyticsSink::create(const std::string& collectorURL,
                                                                     const std::string& apiKey) {
    std::string scheme = collectorURL.substr(0, collectorURL.find("://"));
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "https" || collectorURL.find("://") == std::string::npos) return nullptr;
    return std::unique_ptr<SCBHttpsAnalyticsSink>(new SCBHttpsAnalyticsSink(collectorURL, apiKey));
}

SCBHttpsAnalyticsSink::SCBHttpsAnalyticsSink(std::string url, std::string apiKey)
    : m_url(std::move(url))
    , m_apiKey(std::move(apiKey)) {}

void SCBHttpsAnalyticsSink::waitIdle() {
    m_queue.waitIdle();
}

void SCBHttpsAnalyticsSink::writeRecord(std::string json) {
    m_queue.async([url = m_url, key = m_apiKey, body = std::move(json)] {
        CURL* curl = curl_easy_init();
        if (!curl) return;
        curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
        if (!key.empty()) headers = curl_slist_append(headers, ("X-Api-Key: " + key).c_str());
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(
            curl, CURLOPT_WRITEFUNCTION,
            +[](char*, size_t size, size_t count, void*) { return size * count; });
        const CURLcode result = curl_easy_perform(curl);
        if (result != CURLE_OK)
            core::log("analytics: the collector could not be reached (", curl_easy_strerror(result), ")");
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    });
}
