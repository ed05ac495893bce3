// A fixture for tests of TPop3Client against a server: the client with its wait control and the
// transcript of what it shows; after every test, the password must not be in the transcript.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "pop3/Pop3Cli.h"
#include "wait/Wait.h"

class Pop3ClientTest : public testing::Test {
protected:
    Pop3ClientTest()
    {
        wait = new TWait(&owner);
        client = new TPop3Client(&owner);
        client->SetWait(wait);
        client->SetTimeOut(30);
        client->OnDisplay = TPop3Display::Of(display);
    }
    ~Pop3ClientTest() override
    {
        for (const String& line : transcript) EXPECT_EQ(line.find(client->PassWord()), String::npos) << line;
    }

    TComponent owner{nullptr};
    TWait* wait = nullptr;
    TPop3Client* client = nullptr;
    std::vector<String> transcript;
    std::function<void(TObject*, const String&)> display = [this](TObject*, const String& msg) {
        transcript.push_back(msg);
    };
};
