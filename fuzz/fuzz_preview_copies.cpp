// What the preview reads from the shop and its inbox: a page whose forms are pointed at the
// copied script, the password digest of a shop's administration script, a mail's header.
#include <cstdint>
#include <filesystem>

#include "preview/inbox.h"
#include "preview/preview_shop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trolvane::preview;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)pointFormsAtCopies(text, {"shop.cgi", "admin/salesadm.cgi"});
    (void)recordedPasswordDigest(text);
    (void)mailHeader(text, "Subject");
    return 0;
}
