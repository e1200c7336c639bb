// The Multiple Catalogues form: a product details file shown in a box and, on Save, a page
// for each of its products and an index page, in the built-in layout or the owner's template.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "catalogue/product_pages_job.h"
#include "forms/pvdialog.h"

namespace trolvane {

class ProductPagesForm : public PVDialog {
  public:
    // The buttons, by their control ids.
    enum Command : int { kHelp = 201, kSave = 205, kClose = 206 };

    ProductPagesForm(FormContext& context, PVDialog* parent);

    // Runs with more pages than this show their progress, with a way to stop.
    static constexpr std::size_t kProgressFrom = 200;

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;
    // Offers to write changes made in the box back to the details file.
    bool CanClose() override;
    // The close box asks the question of CanClose.
    bool mayDiscardInput() override { return CanClose(); }

  private:
    void onHelp();
    void onSave();
    void onClose();
    void onOwnFile();
    void onAuto();
    // Save's questions while the pages are written, and its messages when they could not be.
    catalogue::PagesHooks askingHooks(const std::filesystem::path& folder, bool& progressShown);
    bool reportedFailure(const catalogue::PagesResult& result, const std::filesystem::path& folder);
    // The details file of the shop's product table, written beside it, when the owner
    // chooses to make the pages from the table; nothing otherwise.
    std::optional<std::filesystem::path> detailsOfTable();

    // The details file the box shows, and its text as shown.
    std::filesystem::path m_detailsFile;
    std::string m_shownText;
};

}  // namespace trolvane
