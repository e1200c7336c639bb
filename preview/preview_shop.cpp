/*
 * Builds a copy of a shop that can run on this machine, in a place under the user's cache folder.
 * prepareShop lists the shop's files, clears the last copy, writes the mail program, has
 * previewScript produce the scripts and then writes out the files. Scripts come before pages
 * because the forms in the pages are pointed at the scripts that were produced. A failure ends the
 * work with a ShopProblem, and what was written by then stays on disk.
 */
#include "preview/preview_shop.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

#include "admin/admin_script.h"
#include "cgi/cart_script.h"
#include "cgi/perl_quote.h"
#include "core/ascii_case.h"
#include "core/atomic_file.h"
#include "core/emitter.h"
#include "core/html_reader.h"
#include "core/sha256.h"
#include "core/text_lines.h"
#include "publish/shop_files.h"

namespace trolvane::preview {

namespace fs = std::filesystem;

namespace {

fs::path cacheFolder() {
    // A variable set to an empty string counts as not set, which would otherwise give a path
    // relative to the current folder.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        return fs::path(cache) / "trolvane";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".cache" / "trolvane";
    return fs::temp_directory_path() / "trolvane";
}

bool hasExtension(const fs::path& file, std::initializer_list<const char*> extensions) {
    // Lower-casing makes "INDEX.HTM" match ".htm"; the extensions passed in must be lower case and
    // include the dot.
    const std::string ext = asciiLower(file.extension().string());
    for (const char* e : extensions)
        if (ext == e)
            return true;
    return false;
}

bool writeAll(const fs::path& file, std::string_view text) {
    return writeFileAtomically(file, [&](std::ostream& out) {
               out.write(text.data(), static_cast<std::streamsize>(text.size()));
               return true;
           }) == FileWrite::Written;
}

// The mail program the copied scripts run: stores what it reads in the inbox, one file per
// mail that only this user may read, named so that the names sort in the order the mails
// were sent.
bool writeDeliverer(const fs::path& file, const fs::path& perl, const fs::path& inbox) {
    // The Perl program writes the mail under a .tmp name and links it to its .eml name when
    // complete, so readInbox, which takes .eml files, does not meet half a mail. link fails if the
    // name exists; the loop then tries the next number, 001, 002 and so on, instead of overwriting
    // a mail.
    return writeFileAtomically(file, [&](std::ostream& out) {
               Emitter e(out);
               e.line("#!{{perl}}", {{"perl", perl.string()}});
               e.block(R"PL(
# Stores the mail read from standard input in the shop preview's inbox.
use strict;
use warnings;
my $inbox = "{{inbox}}";
umask(077);
binmode(STDIN);
my $mail = do { local $/; <STDIN> };
my $base = sprintf("%010d-%06d", time(), $$);
my $temp = "$inbox/$base.tmp";
open(my $out, ">", $temp) or exit 1;
binmode($out);
print $out $mail;
close($out) or exit 1;
for (my $n = 1; $n < 1000; $n++) {
    my $name = sprintf("%s/%s-%03d.eml", $inbox, $base, $n);
    if (link($temp, $name)) {
        unlink($temp);
        exit 0;
    }
}
unlink($temp);
exit 1;
)PL",
                       {{"inbox", perlString(inbox.string())}});
               return static_cast<bool>(out);
           }) == FileWrite::Written;
}

// The file name a script address ends in: "shop.cgi" of "https://shop.example/cgi-bin/shop.cgi".
std::string scriptName(std::string_view address) {
    address = address.substr(0, std::min(address.find_first_of("?#"), address.size()));
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole address is the
    // name.
    return std::string(address.substr(address.rfind('/') + 1));
}

// The script `relative` as the preview runs it: written from the settings with the
// preview's mail program and folders; nothing for a script the settings do not write.
std::optional<std::string> previewScript(const std::string& relative, const std::string& shopCopy,
                                         const Settings& settings, const LocalRun& local) {
    const std::string name = fs::path(relative).filename().string();
    std::ostringstream out;
    // Scripts are recognised by file name alone, so the folder the shop keeps them in may differ
    // from the one in the address.
    if (name == scriptName(settings.cartScriptAddress)) {
        CartScriptOptions options = cartScriptOptions(settings);
        // The address is replaced by the script's path from the root of the preview:
        // "cgi-bin/shop.cgi" becomes "/cgi-bin/shop.cgi".
        options.cartScriptAddress = "/" + relative;
        options.localRun = local;
        if (writeCartScript(out, options))
            return out.str();
    } else if (name == scriptName(settings.adminScriptAddress)) {
        // The digest comes from the shop's existing script, so the preview accepts the same
        // password. Without one no administration script is written, and the file ends up among
        // the skipped ones.
        const std::string digest = recordedPasswordDigest(shopCopy);
        if (digest.empty())
            return std::nullopt;
        AdminScriptOptions options = adminScriptOptions(settings, digest);
        options.scriptAddress = "/" + relative;
        options.localRun = local;
        if (writeAdminScript(out, options))
            return out.str();
    }
    return std::nullopt;
}

}  // namespace

PreviewPlace previewPlace(const fs::path& shopFolder) {
    std::error_code ec;
    // Resolving links and dots gives one shop the same place however its path is written.
    fs::path folder = fs::weakly_canonical(fs::absolute(shopFolder), ec);
    if (ec)
        folder = fs::absolute(shopFolder);
    // The hash of the full path keeps "/a/shop" and "/b/shop" apart, while the folder name in
    // front leaves the place recognisable.
    return {cacheFolder() / "preview" /
            (folder.filename().string() + '-' + sha256Hex(folder.string()).substr(0, 16))};
}

std::string pointFormsAtCopies(std::string_view page, const std::vector<std::string>& scripts) {
    std::string text;
    text.reserve(page.size());
    // Marks how much of the page has been taken over. Text between two changed actions is copied
    // as it stands, so nothing but the action values changes.
    std::size_t copied = 0;
    html::forEachTag(page, [&](const html::Tag& tag) {
        if (tag.closing || tag.name != "form")
            return;
        const html::Span action = html::attributeValueSpan(page, tag, "action");
        if (!action.found())
            return;
        const std::string_view value = page.substr(action.begin, action.end - action.begin);
        const std::string_view name = value.substr(value.rfind('/') + 1);
        for (const std::string& script : scripts) {
            if (name != fs::path(script).filename().string())
                continue;
            // With the script "admin/salesadm.cgi", an action of "../cgi/salesadm.cgi" becomes
            // "/admin/salesadm.cgi". If two scripts share a file name, the first one listed is
            // used.
            text.append(page.substr(copied, action.begin - copied)).append("/").append(script);
            copied = action.end;
            break;
        }
    });
    text.append(page.substr(copied));
    return text;
}

std::string recordedPasswordDigest(std::string_view script) {
    constexpr std::string_view start = "$recorded_password = '";
    for (std::string_view line : fileLines(script)) {
        while (line.ends_with('\r')) line.remove_suffix(1);
        // The size test demands at least one character between the quotes. It also rejects a line
        // where a single quote serves as both the opening and the closing one, for which the
        // length below would wrap around.
        if (line.starts_with(start) && line.ends_with("';") && line.size() > start.size() + 2) {
            const std::string_view digest =
                line.substr(start.size(), line.size() - start.size() - 2);
            // A quote or backslash would have to be unescaped as Perl does; such a line is passed
            // over and the search goes on.
            if (digest.find_first_of("'\\") == std::string_view::npos)
                return std::string(digest);
        }
    }
    return {};
}

PreparedShop prepareShop(const fs::path& shopFolder, const fs::path& perl,
                         const Settings& settings) {
    PreparedShop shop;
    std::error_code ec;
    const fs::path folder = fs::canonical(shopFolder, ec);
    if (ec || !fs::is_directory(folder)) {
        shop.problem = ShopProblem::NotAFolder;
        return shop;
    }
    shop.folder = folder;
    shop.place = previewPlace(folder);
    const PreviewPlace& place = shop.place;

    // What Publish would send, and nothing else: not the settings, the product table, notes
    // or a version control folder, nor a link out of the folder.
    std::vector<fs::path> files;
    std::vector<std::string> cgiFiles;
    for (const publish::ShopFile& file : publish::listShopFiles(folder, settings.ordersFolder)) {
        files.push_back(file.path);
        if (file.role == publish::FileRole::Page)
            shop.pages.push_back(file.path);
        else if (file.role == publish::FileRole::Script)
            cgiFiles.push_back(file.path);
    }
    if (shop.pages.empty()) {
        shop.problem = ShopProblem::NoPages;
        return shop;
    }

    // Clearing the site keeps a page since deleted from the shop out of the new copy. It happens
    // after the check for pages, so a folder without any leaves the earlier copy alone.
    fs::remove_all(place.site(), ec);
    for (const fs::path& dir : {place.site(), place.inbox(), place.carts()}) {
        fs::create_directories(dir, ec);
        if (ec) {
            shop.problem = ShopProblem::NotCopied;
            return shop;
        }
    }
    fs::permissions(place.inbox(), fs::perms::owner_all, ec);
    const fs::path deliverer = place.root / "deliver-mail";
    if (!writeDeliverer(deliverer, perl, place.inbox())) {
        shop.problem = ShopProblem::NotCopied;
        return shop;
    }
    // The scripts start this file as a program, so it needs the execute permission, and its first
    // line names the Perl to run it with.
    fs::permissions(deliverer, fs::perms::owner_all, ec);
    const LocalRun local{.mailProgram = deliverer.string(), .filesDir = place.carts().string()};

    std::map<std::string, std::string> scriptTexts;
    for (const std::string& relative : cgiFiles) {
        // The shop's own text is needed although the script is written anew: the administration
        // script's password digest is taken from it.
        const std::optional<std::string> copy = publish::readShopFile(folder, relative);
        if (!copy) {
            shop.problem = ShopProblem::NotCopied;
            return shop;
        }
        if (std::optional<std::string> text = previewScript(relative, *copy, settings, local)) {
            shop.scripts.push_back(relative);
            scriptTexts[relative] = std::move(*text);
        } else {
            // A script the settings do not write is not an error; it is noted here and left out of
            // the copy below.
            shop.skipped.push_back(relative);
        }
    }
    if (shop.scripts.empty()) {
        shop.problem = ShopProblem::NoCartScript;
        return shop;
    }

    // A second pass is needed because pointFormsAtCopies must know the full list of scripts before
    // the first page is written.
    for (const fs::path& relative : files) {
        const fs::path copy = place.site() / relative;
        std::string text;
        if (hasExtension(relative, {".cgi"})) {
            const auto script = scriptTexts.find(relative.generic_string());
            if (script == scriptTexts.end())
                continue;
            text = script->second;
        } else {
            std::optional<std::string> read =
                publish::readShopFile(folder, relative.generic_string());
            if (!read) {
                shop.problem = ShopProblem::NotCopied;
                return shop;
            }
            text = std::move(*read);
            // Pages alone are changed; images and other files are copied byte for byte.
            if (hasExtension(relative, {".htm", ".html"}))
                text = pointFormsAtCopies(text, shop.scripts);
        }
        // The error is not looked at here, since without the folder the write that follows fails
        // and reports it.
        fs::create_directories(copy.parent_path(), ec);
        if (!writeAll(copy, text)) {
            shop.problem = ShopProblem::NotCopied;
            return shop;
        }
    }
    return shop;
}

}  // namespace trolvane::preview
