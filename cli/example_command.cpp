/*
 * Registers the example-shop subcommand. Its callback has writeExampleShop fill the chosen folder,
 * with the current time passed in, and turns each error of the result into an Error that names the
 * folder or the file. On success it prints the preview command to try next.
 */
#include <ctime>
#include <memory>

#include "cli/cli.h"
#include "example/example_shop.h"

namespace trolvane::cli {

void addExampleShopCommand(CLI::App& app, Context& context) {
    auto* command = app.add_subcommand(
        "example-shop",
        "Write the example shop into DIR: settings, six products with pictures, a one-page "
        "catalogue, product pages with an index and the cart script, prices checked");
    // The option fills this string while the command line is parsed and the callback reads it
    // later, after this function has returned, so it lives on the heap and the lambda's shared
    // pointer keeps it.
    auto folder = std::make_shared<std::string>();
    command->add_option("DIR", *folder, "The folder for the example shop")->required();
    command->callback([&context, folder] {
        const ExampleShopResult result =
            writeExampleShop(*folder, static_cast<long long>(std::time(nullptr)));
        switch (result.error) {
            case ExampleShopError::ShopThere:
                throw Error("the folder " + *folder +
                            " holds a shop already (trolvane.ini); choose another folder");
            case ExampleShopError::FolderMissing:
                throw Error("cannot make the folder " + *folder);
            case ExampleShopError::NotWritten:
                throw Error("cannot write " + toTerminal(result.file.string()));
            case ExampleShopError::None:
                break;
        }
        context.out << "The example shop is in " << *folder << ". Try it with:\n"
                    << "  trolvane-cli --shop " << *folder << " preview --open\n";
    });
}

}  // namespace trolvane::cli
