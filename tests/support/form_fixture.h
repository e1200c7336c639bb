// A form test: the headless windows, the settings and the forms' context, in a fresh working
// folder that is the working directory while the test runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "forms/headless/headless.h"
#include "tests/support/test_support.h"

namespace trolvane::test {

class FormTest : public testing::Test {
  private:
    TempDir m_folder;

  protected:
    FormTest() : m_saved(fs::current_path()) { fs::current_path(dir); }
    ~FormTest() override { fs::current_path(m_saved); }

    // Opens `Form` modally, taking `steps` once its window is there; its close result.
    template <class Form>
    int runForm(int resourceId, std::function<void(HeadlessView&)> steps) {
        views.whenOpened(resourceId, std::move(steps));
        Form form(context, nullptr);
        return form.Execute();
    }

    // The captions of the message boxes shown, in order.
    std::vector<std::string> captions() const {
        std::vector<std::string> shown;
        for (const auto& m : views.messages()) shown.push_back(m.caption);
        return shown;
    }

    const fs::path dir = m_folder.path();
    HeadlessViewManager views;
    Shop shop{.folder = dir, .settings = {}};
    Settings& s = shop.settings;
    FormContext context{views, shop};

  private:
    fs::path m_saved;
};

}  // namespace trolvane::test
