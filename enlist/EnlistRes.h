// Resource ids of the registration and search wizard pages. The numbers are
// the ones the pages have always had: several controls share an id on
// different pages.
#pragma once

#define IDB_WIZARD_PICTURE 108

#define IDD_SIGNUP_WELCOME 107
#define IDD_SIGNUP_FIND_ME 108
#define IDD_SIGNUP_REQUIRED 109
#define IDD_SIGNUP_MORE 110
#define IDD_SIGNUP_READY 111
#define IDD_SIGNUP_SENDING 112
#define IDD_SIGNUP_EXISTING 117
#define IDD_SEARCH_ASK 113
#define IDD_SEARCH_RESULTS 114

// Every page: the explanation box.
#define IDE_WIZARD_TEXT 1000

// Registration pages.
#define IDB_WELCOME_EXISTING 1002
#define IDE_SIGNUP_EMAIL 1001
#define IDE_SIGNUP_FIRST 1002
#define IDE_SIGNUP_LAST 1003
#define IDE_SIGNUP_NICK 1005
#define IDE_SIGNUP_PASSWORD 1004
#define IDE_SIGNUP_VERIFY 1006
#define IDE_SIGNUP_ZIP 1007
#define IDE_SIGNUP_AREA 1008
#define IDE_MORE_STATE 1004
#define IDE_MORE_AGE 1007
#define IDC_MORE_GENDER 1009
#define IDB_MORE_INFO 1011
#define IDE_MORE_CITY 1012
#define IDE_MORE_COUNTRY 1013
#define IDE_MORE_PHONE 1014
#define IDE_MORE_WEB 1015
#define IDT_SENDING_STATUS 1016
#define IDB_SENDING_RETRY 1018
#define IDE_EXISTING_NUMBER 1005

// Search pages.
#define IDE_SEARCH_EMAIL 1001
#define IDE_SEARCH_FIRST 1002
#define IDE_SEARCH_LAST 1003
#define IDE_SEARCH_NUMBER 1004
#define IDE_SEARCH_NICK 1005
#define IDR_SEARCH_BY_EMAIL 1021
#define IDR_SEARCH_BY_NAME 1022
#define IDR_SEARCH_BY_NUMBER 1023
#define IDB_RESULTS_ADD 1001
#define IDT_RESULTS_STATUS 1016
#define IDL_RESULTS_LIST 1019
