// The preview's inbox: the mails the previewed scripts sent, one file each, oldest first.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace trolvane::preview {

struct InboxMail {
    std::filesystem::path file;
    std::time_t sent = 0;
    std::string from = {}, to = {}, subject = {};  // from the mail's header, as written
};

// The value of header `name` ("From", "To", "Subject"), searched in the lines before the
// first empty one; empty when the mail has none.
std::string mailHeader(std::string_view mail, std::string_view name);

std::vector<InboxMail> readInbox(const std::filesystem::path& inbox);

// The mail's line in an inbox listing: its number (from 1), when it was sent, From, To and
// Subject.
std::string inboxLine(std::size_t number, const InboxMail& mail);

// The whole mail, as the script handed it over.
std::string mailText(const InboxMail& mail);

}  // namespace trolvane::preview
