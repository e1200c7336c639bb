/*
 * Turns a folder of .eml files into a list of mails with three of their header values, and formats
 * a mail for a listing. readInbox loads a file through mailText, picks the values out with
 * mailHeader and sorts the result by path. A mail that cannot be read stays in the list with empty
 * header values.
 */
#include "preview/inbox.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "core/ascii_case.h"
#include "core/atomic_file.h"
#include "core/text_lines.h"

namespace trolvane::preview {

namespace fs = std::filesystem;

std::string mailHeader(std::string_view mail, std::string_view name) {
    for (std::string_view line : fileLines(mail)) {
        if (line.empty())
            break;
        // The size test comes first so that the index stays inside the line. The colon right after
        // the name keeps "Subject" from matching "Subject-Id: x".
        if (line.size() > name.size() && line[name.size()] == ':' &&
            sameIgnoringCase(name, line.substr(0, name.size()))) {
            const std::string_view value = line.substr(name.size() + 1);
            const std::size_t start = value.find_first_not_of(" \t");
            return start == std::string_view::npos ? std::string()
                                                   : std::string(trimTrailing(value.substr(start)));
        }
    }
    return {};
}

std::string inboxLine(std::size_t number, const InboxMail& mail) {
    char sent[32];
    std::tm local{};
    localtime_r(&mail.sent, &local);
    std::strftime(sent, sizeof sent, "%Y-%m-%d %H:%M:%S", &local);
    return std::to_string(number) + "  " + sent + "  From: " + mail.from + "  To: " + mail.to +
           "  Subject: " + mail.subject;
}

std::string mailText(const InboxMail& mail) {
    return readWholeFile(mail.file).value_or(std::string());
}

std::vector<InboxMail> readInbox(const fs::path& inbox) {
    std::vector<InboxMail> mails;
    std::error_code ec;
    // With an error_code, a missing inbox gives an empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator(inbox, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".eml")
            continue;
        InboxMail mail{.file = entry.path()};
        // The file name begins with the time the mail was sent, in seconds.
        mail.sent = static_cast<std::time_t>(std::atoll(entry.path().stem().string().c_str()));
        const std::string text = mailText(mail);
        mail.from = mailHeader(text, "From");
        mail.to = mailHeader(text, "To");
        mail.subject = mailHeader(text, "Subject");
        mails.push_back(std::move(mail));
    }
    // Directory iteration has no set order. Paths sort by time because the mail program pads the
    // seconds in the names to ten digits.
    std::sort(mails.begin(), mails.end(),
              [](const InboxMail& a, const InboxMail& b) { return a.file < b.file; });
    return mails;
}

}  // namespace trolvane::preview
