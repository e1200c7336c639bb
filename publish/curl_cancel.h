// Ending a libcurl transfer once a flag is set: libcurl asks about it while the transfer
// runs and about once a second while it waits for a server, connecting too.
#pragma once

#include <curl/curl.h>

#include <atomic>

namespace trolvane::publish {

// `cancel` nullptr: the transfer runs to its end. It ends with CURLE_ABORTED_BY_CALLBACK.
inline void cancelTransferWith(CURL* curl, const std::atomic<bool>* cancel) {
    curl_xferinfo_callback asked = [](void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        const auto* set = static_cast<const std::atomic<bool>*>(flag);
        return set && set->load() ? 1 : 0;
    };
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, asked);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, cancel);
}

}  // namespace trolvane::publish
