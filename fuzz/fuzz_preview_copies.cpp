// What the preview reads from the shop and its inbox: a page whose forms are pointed at the
// copied script, a script whose settings lines are replaced, a mail's header.
#include <cstdint>
#include <filesystem>

#include "preview/inbox.h"
#include "preview/preview_shop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trolvane::preview;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)pointFormsAtCopies(text, {"shop.cgi", "admin/salesadm.cgi"});
    (void)keepMailLocal(text, "/p/deliver-mail", "/p/carts");
    (void)mailHeader(text, "Subject");
    return 0;
}
