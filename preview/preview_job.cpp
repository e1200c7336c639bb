#include "preview/preview_job.h"

#include <system_error>

namespace trolvane::preview {

namespace fs = std::filesystem;

namespace {

PreviewProblem fromShop(ShopProblem problem) {
    switch (problem) {
        case ShopProblem::NotAFolder:
            return PreviewProblem::NotAFolder;
        case ShopProblem::NoPages:
            return PreviewProblem::NoPages;
        case ShopProblem::NoCartScript:
            return PreviewProblem::NoCartScript;
        case ShopProblem::NotCopied:
            return PreviewProblem::NotCopied;
        case ShopProblem::None:
            break;
    }
    return PreviewProblem::None;
}

// The page the owner wrote last, the order-status page aside.
std::string latestPage(const PreparedShop& shop) {
    std::string latest;
    fs::file_time_type latestTime{};
    for (const std::string& page : shop.pages) {
        if (fs::path(page).filename() == "ordrstat.html" && shop.pages.size() > 1)
            continue;
        std::error_code ec;
        const auto time = fs::last_write_time(shop.folder / page, ec);
        if (latest.empty() || time > latestTime) {
            latest = page;
            latestTime = time;
        }
    }
    return latest;
}

}  // namespace

PreviewSession startPreview(const fs::path& shopFolder, int port, const Settings& settings,
                            const fs::path& page) {
    PreviewSession session;
    const auto perl = findPerl();
    if (!perl) {
        session.problem = PreviewProblem::PerlMissing;
        return session;
    }
    session.shop = prepareShop(shopFolder, *perl, settings);
    session.problem = fromShop(session.shop.problem);
    if (session.problem != PreviewProblem::None)
        return session;
    session.server = std::make_unique<PreviewServer>();
    switch (session.server->start(session.shop.place.site(), *perl, port)) {
        case ServeProblem::PortInUse:
            session.problem = PreviewProblem::PortInUse;
            break;
        case ServeProblem::NotStarted:
            session.problem = PreviewProblem::NotStarted;
            break;
        case ServeProblem::None:
            break;
    }
    if (session.problem != PreviewProblem::None) {
        session.server.reset();
        return session;
    }
    const std::string first = page.empty() ? latestPage(session.shop) : page.generic_string();
    session.pageAddress = session.server->address() + first;
    return session;
}

std::string problemText(PreviewProblem problem, const fs::path& shopFolder, int port) {
    const std::string folder = shopFolder.string();
    switch (problem) {
        case PreviewProblem::PerlMissing:
            return "Perl is not installed, and the cart script needs it to run. Install Perl "
                   "(the package \"perl\") and start the preview again.";
        case PreviewProblem::NotAFolder:
            return "The folder " + folder + " does not exist.";
        case PreviewProblem::NoPages:
            return "The folder " + folder +
                   " holds no catalogue page (.html). Write one with the Catalogues button "
                   "(or trolvane-cli catalogue) and save it into this folder.";
        case PreviewProblem::NoCartScript:
            return "The folder " + folder +
                   " holds no cart script (.cgi) of the current settings. Write one with the CGI "
                   "button's Create CGI form (or trolvane-cli cart) and save it into this "
                   "folder.";
        case PreviewProblem::NotCopied:
            return "The preview copy of " + folder +
                   " could not be written. Please check the disk and try again.";
        case PreviewProblem::PortInUse:
            return "Port " + std::to_string(port) + " is in use by another program. Try another " +
                   "port, for example " + std::to_string(port + 1) + ".";
        case PreviewProblem::NotStarted:
            return "The preview server could not start on port " + std::to_string(port) + ".";
        case PreviewProblem::None:
            break;
    }
    return {};
}

}  // namespace trolvane::preview
