// limber-store: shows and edits the framework's binary save files.
//   limber-store FILE dump
//   limber-store FILE get SECTION ID
//   limber-store FILE set SECTION ID VALUE
//   limber-store FILE delete SECTION ID
#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>

#include "engine/core/FileLock.h"

#include "storage/StoreTool.h"
#include "storage/SystemFileInterface.h"

int main(int argc, char** argv) {
    using storage::StoreCommand;
    StoreCommand command;

    CLI::App app{
        "Shows and edits a savable store file: seven sections (Int, UInt, Long, ULong, Float, Double, "
        "String) "
        "of 16-bit ids and values. A missing file is an empty store; a damaged one can be shown but is not "
        "changed.",
        "limber-store"};
    app.add_option("FILE", command.path, "the store file")->required();
    app.require_subcommand(1);

    const auto addEntryArguments = [&](CLI::App* sub) {
        sub->add_option("SECTION", command.section, "Int, UInt, Long, ULong, Float, Double or String")
            ->required();
        sub->add_option("ID", command.id, "entry id, 0 to 65535")->required();
    };
    CLI::App* dump = app.add_subcommand("dump", "print every section as JSON (ids and values, in order)");
    CLI::App* get = app.add_subcommand("get", "print the value of one entry");
    addEntryArguments(get);
    CLI::App* set = app.add_subcommand("set", "store a value (overwriting the entry, or appending one)");
    addEntryArguments(set);
    set->add_option("VALUE", command.value, "the value, in the section's type")->required();
    CLI::App* del = app.add_subcommand("delete", "remove one entry");
    addEntryArguments(del);

    CLI11_PARSE(app, argc, argv);

    if (*dump)
        command.action = StoreCommand::Action::Dump;
    else if (*get)
        command.action = StoreCommand::Action::Get;
    else if (*set)
        command.action = StoreCommand::Action::Set;
    else if (*del)
        command.action = StoreCommand::Action::Delete;

    // A change reads the whole file and writes it back: two at once would
    // each write over the other's entry. They take turns on "<FILE>.lock".
    std::optional<engine::FileLock> lock;
    if (command.action == StoreCommand::Action::Set || command.action == StoreCommand::Action::Delete) {
        engine::Result<engine::FileLock> taken =
            engine::FileLock::Acquire(command.path + ".lock", engine::FileLock::Wait::Yes);
        if (!taken) {
            std::cerr << "limber-store: " << taken.error() << '\n';
            return 1;
        }
        lock.emplace(std::move(*taken));
    }
    storage::SystemFileInterface file;
    return storage::RunStoreCommand(command, file, std::cout, std::cerr);
}
