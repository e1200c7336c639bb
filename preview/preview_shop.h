// The shop folder as the preview serves it: a copy in a folder of the program's own, its
// pages' forms pointed at the scripts, which are written again from the settings for the
// preview: every mail they send goes to a local inbox and their temporary files are kept
// beside it. The shop folder itself is only read here.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.h"

namespace trolvane::preview {

enum class ShopProblem {
    None,
    NotAFolder,    // the shop folder does not exist
    NoPages,       // no .htm or .html file in it
    NoCartScript,  // no .cgi file in it that the settings write
    NotCopied,     // the preview folder could not be written
};

// Where a shop's preview lives, under the user's cache folder; the same shop folder gives
// the same place every time, so its inbox and carts are kept between previews.
struct PreviewPlace {
    std::filesystem::path root;
    std::filesystem::path site() const { return root / "site"; }    // served
    std::filesystem::path inbox() const { return root / "inbox"; }  // one file per mail
    std::filesystem::path carts() const { return root / "carts"; }  // the scripts' own files
};

PreviewPlace previewPlace(const std::filesystem::path& shopFolder);

struct PreparedShop {
    ShopProblem problem = ShopProblem::None;
    std::filesystem::path folder;  // the shop's own folder
    PreviewPlace place;
    std::vector<std::string> pages;    // relative to the site, "/"-separated
    std::vector<std::string> scripts;  // the same: the scripts the preview runs
    std::vector<std::string> skipped;  // .cgi files the settings do not write: not served
};

// Copies the files Publish would send (links that stay inside the folder are followed;
// others are left out) into a fresh site folder and adapts the copies. Of the .cgi files, the cart
// script and the administration script that `settings` name (by file name) are written
// again from the settings for the preview (the administration script with the owner's
// password digest from the shop's copy); any other is left out, as its mail could not be
// kept local. The local mail deliverer runs under `perl`.
PreparedShop prepareShop(const std::filesystem::path& shopFolder, const std::filesystem::path& perl,
                         const Settings& settings);

// A page (or a script's own pages): every form action whose last path part names one of
// `scripts` posts to that script's copy ("/" followed by its relative path).
std::string pointFormsAtCopies(std::string_view page, const std::vector<std::string>& scripts);

// The owner password's digest that an administration script holds, or "" when none.
std::string recordedPasswordDigest(std::string_view script);

}  // namespace trolvane::preview
