// What counts as the quit file, and that a stale one is removed unless it is a directory.
#include "quit_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velomar {
namespace {

namespace fs = std::filesystem;

class QuitFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = fs::current_path();
        m_dir = fs::temp_directory_path() / ("velomar-quit-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        fs::current_path(m_dir);
    }
    void TearDown() override
    {
        fs::current_path(m_previous);
        fs::remove_all(m_dir);
    }

private:
    fs::path m_previous;
    fs::path m_dir;
};

TEST_F(QuitFileTest, WhatCountsAsPresent)
{
    EXPECT_FALSE(quit_file::exists());
    std::ofstream("quit").close(); // empty file
    EXPECT_TRUE(quit_file::exists());
    fs::remove("quit");
    fs::create_symlink("missing-target", "quit"); // a dangling link is absent
    EXPECT_FALSE(quit_file::exists());
    std::ofstream("missing-target") << "x";
    EXPECT_TRUE(quit_file::exists());
}

TEST_F(QuitFileTest, StaleFileIsRemovedButADirectoryStays)
{
    std::ofstream("quit") << "any content";
    quit_file::remove_stale();
    EXPECT_FALSE(fs::exists("quit"));

    fs::create_directory("quit");
    quit_file::remove_stale();
    EXPECT_TRUE(fs::is_directory("quit"));
}

} // namespace
} // namespace velomar
