#pragma once

// Control identifiers of the wizard's two windows. The window test's driver
// finds the controls by them.

// Window classes, also the way to find the windows.
#define VR_SPLASH_FORM_CLASS "TSplashForm"
#define VR_MAIN_FORM_CLASS "TMainForm"

enum TSplashFormId {
    IdButton1 = 201,
    IdButton2,
    IdSplashLabel1 = 211,
    IdSplashLabel2,
    IdSplashLabel3,
    IdSplashLabel4,
    IdSplashLabel5
};

enum TMainFormId {
    IdCompilerCB = 101,
    IdPlatformCB,
    IdPVversionCB,
    IdLabel1,
    IdTeeCB,
    IdTeePathE,
    IdBrowseB,
    IdtbUSE,
    IdtbPathE,
    IdBrowseB2,
    IdmlUSE,
    IdmlPathE,
    IdBrowseB3,
    IdLanguageCB,
    IdrcMainPack,
    IdrcChartPack,
    IdrcExportPack,
    IdrcTBPack,
    IdrcTBChartPack,
    IdDebugCB,
    IdInstallCB,
    IdCompileB,
    IdMessageM,
    // The group boxes, 1 to 7.
    IdGroup1 = 131,
    // The Esc key presses the button with the cancel identifier.
    IdExitB = 2
};
