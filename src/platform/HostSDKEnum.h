/*
 * Names three separate sets of 32-bit numbers: platform ids, commands going to the SDK and event
 * codes coming back. Commands travel as a bare integer with a text parameter and events as text
 * with the code in front, so nothing but the number itself tells the two sides what is meant. The
 * sets overlap, and a number has a meaning only within its set: 1 is UserCenter as a command and
 * LoginSuccess as an event. The class holds no state and merely scopes the names.
 */
#pragma once
// The numbering the client shares with the native side: publisher platform ids,
// SDK command ids and the codes of SDK events. The values are fixed by the
// native shells; never renumber them.

#include <cstdint>

class HostSDKEnum {
public:
    HostSDKEnum() = default;

    // The publisher SDK the native shell carries (PlatformHelper::GetPlatformId).
    enum class EPlatformType : std::int32_t {
        // HostSDKHelper::InitHostSDKHelper also falls back to 0 when there is no platform bridge,
        // which leads to the plain helper.
        EPlatformType_None = 0,
        EPlatformType_QuickSDKQE = 100,
        EPlatformType_DumariQE = 101,
        EPlatformType_TolvQE = 102,
        EPlatformType_VietnamQE = 103,
        EPlatformType_JPChargeTestQE = 104,
        // InitHostSDKHelper creates a HostSDKBrisel for this id. It compares with the literal 105,
        // not with this member, so the two places have to agree by hand.
        EPlatformType_Halvenrode = 105,
        EPlatformType_KoreaQE = 106,
        // Tied in the same way to the literal 107 in InitHostSDKHelper, which creates a
        // HostSDKVarnu.
        EPlatformType_Varnu = 107,
        EPlatformType_Corvesh = 108,
    };
    // Publisher ids the native shells send without a member of their own, named by what the
    // client does for them. 16 switches on the phase-start analytics events "resource_begin" and
    // "lua_begin"; 20 sends the first-open events to several analytics services; 22 sends the
    // "bi|" launch and install events.
    static constexpr EPlatformType EPlatformType_BeginEvents = static_cast<EPlatformType>(16);
    // The cast is well defined without a matching enumerator because the underlying type is fixed.
    // These constants belong to HostSDKEnum and not to the enum, so they are written without the
    // EPlatformType scope, and a compiler's check for unhandled enumerators in a switch does not
    // cover them.
    static constexpr EPlatformType EPlatformType_FirstOpenEvents = static_cast<EPlatformType>(20);
    static constexpr EPlatformType EPlatformType_BiEvents = static_cast<EPlatformType>(22);

    // The command id of PlatformHelper::SdkCommand.
    enum class ESdkCommand : std::int32_t {
        // HostSDKHelper::SdkCommand takes a plain int, and a scoped enum does not convert by
        // itself, so a caller has to cast.
        UserCenter = 1,
        SetUserID = 2,
        ShowToolBar = 3,
        HideToolBar = 4,
        SaveUserAccount = 5,
        SavePassword = 6,

        GetMigrationCode = 30,
        QueryMigrationCode = 31,
        ConfirmMigrationCode = 32,
        UnbindAccount = 33,
        // Event codes cannot be computed from command numbers. Commands 30 to 33 have their result
        // events at 30 to 37, two for each, but Feedback, 34, has its own at 70 and 71.
        Feedback = 34,
        OnlyLoginSDK = 35,
        AccountLinkCheck = 36,
        AccountLinkLogin = 37,
        AccountLinkLink = 38,
        AccountLinkUnLink = 39,
        AccountLinkConfirm = 40,

        SecurityPassBack = 50,
        ShowTolvPlatform = 51,
        DestoryTolvPlatform = 52,
        UpdateUserBirthday = 53,
        InAppReview = 54,
        RestorPurchase = 55,

        BindPhoneGetVerify = 59,
        BindPhone = 60,
        CheckPhoneBindingState = 61,
        TolvShareFacebook = 62,
        TolvShareWeb = 63,
        TolvShareLine = 64,
        TolvShareWhatsApp = 65,
        TolvCustomerService = 66,

        TolvQueryProductDetail = 68,
        AppTrackingTransparency = 69,
        // Jumps from 69 to 80 without the blank line that marks the other gaps. Each value is
        // written out, so inserting a member elsewhere shifts nothing.
        SetNotification = 80,
        DeleteNotification = 81,

        DOImageShare = 95,
        OpenQRCodeLogin = 96,
        GetSDKSystemLanguage = 97,
        Questionnaire = 98,
        NoticeCenterState = 99,
        LebianDownloadFullRes = 100,
        // GoogleCloudTranslate does not go through this command; it sends its own HTTP request.
        Translate = 101,
        SetSDKSystemLanguage = 102,
        PayGiftCard = 103,

        OnEnterServer = 1001,
        OnExitServer = 1002,
        OnLevelUp = 1003,
        OnCreateRole = 1004,
        UploadPhotoByTake = 1005,
        UploadPhotoByPick = 1006,
        SetUserBind = 1007,
        LogEvent = 1008,
        OnRoleLogOut = 1009,
        DoUserBind = 1010,
        RemoveUserBind = 1011,

        OpenAnnouncement = 1025,
        ShowCommunity = 1026,
    };

    // The code in field 0 of an SDK event text ("code;value;...").
    enum class ESdkEventFromSdk : std::int32_t {
        // The code arrives as text and has to be parsed and cast. A number without a member here
        // is still a legal value of the enum, so a switch over it needs a default branch.
        LoginSuccess = 1,
        LoginFailed = 2,
        // Login, payment and account change each have a cancel code besides success and failure,
        // so "not successful" does not mean "failed".
        LoginCancel = 3,
        LoginOut = 4,
        PaySuccess = 5,
        PayFailed = 6,
        PayCancel = 7,
        PayOrderError = 8,
        PhotoCropped = 9,
        PhotoUplaoded = 10,
        BindSuccess = 11,
        TokenInvalid = 12,
        JSONFacebookMyInfo = 13,
        JSONFacebookMyFriends = 14,
        BackKeyDown = 15,
        RefreshSdkData = 16,
        MuteSound = 17,
        ChangeAccountSuccess = 18,
        ChangeAccountFailed = 19,
        ChangeAccountCancel = 20,

        // The numbers 30 to 40 are commands as well: 31 is a failure here but QueryMigrationCode
        // in ESdkCommand.
        GetMigrationCodeSuccess = 30,
        GetMigrationCodeFailed = 31,
        QueryMigrationCodeSuccess = 32,
        QueryMigrationCodeFailed = 33,
        ConfirmMigrationSuccess = 34,
        ConfirmMigrationFailed = 35,
        UnbindAccountSuccess = 36,
        UnbindAccountFailed = 37,
        OnlyLoginSDKSuccess = 38,
        OnlyLoginSDKFailed = 39,
        AccountLinkCheckSuccess = 40,
        AccountLinkCheckFailed = 41,
        AccountLinkLoginSuccess = 42,
        AccountLinkLoginFailed = 43,
        AccountLinkLinkSuccess = 44,
        AccountLinkLinkFailed = 45,
        AccountLinkUnLinkSuccess = 46,
        AccountLinkUnLinkFailed = 47,
        AccountLinkConfirmSuccess = 48,
        AccountLinkConfirmFailed = 49,

        SecurityPassBackSuccess = 60,
        SecurityPassBackFailed = 61,

        UpdateUserBirthdaySuccess = 66,
        UpdateUserBirthdayFailed = 67,
        InAppReviewSuccess = 68,
        InAppReviewFailed = 69,
        FeedbackSuccess = 70,
        FeedbackFailed = 71,
        RestorPurchaseSuccess = 72,
        RestorPurchaseFailed = 73,

        // Three outcomes instead of two, here and in the two groups after it. Success is therefore
        // not recognisable by an even number: 80 means bound and 82 failed.
        BindPhoneGetVerifyBound = 77,
        BindPhoneGetVerifySuccess = 78,
        BindPhoneGetVerifyFailed = 79,
        BindPhoneBound = 80,
        BindPhoneUnBound = 81,
        BindPhoneFailed = 82,
        CheckPhoneBindingStateBound = 83,
        CheckPhoneBindingStateUnBound = 84,
        CheckPhoneBindingStateFailed = 85,
        TolvShareFacebookSuccess = 86,
        TolvShareFacebookFailed = 87,
        TolvShareWebSuccess = 88,
        TolvShareWebFailed = 89,
        TolvShareLineSuccess = 90,
        TolvShareLineFailed = 91,
        TolvShareWhatsAppSuccess = 92,
        TolvShareWhatsAppFailed = 93,
        TolvCustomerServiceSuccess = 94,
        TolvCustomerServiceFailed = 95,

        TolvQueryProductDetailSuccess = 98,
        TolvQueryProductDetailFailed = 99,
        // 100 occurs in all three sets, also as EPlatformType_QuickSDKQE and
        // LebianDownloadFullRes. The scoped enums stop the compiler from mixing them; plain
        // integers lose that protection.
        VietnamCheckItemRewardSuccess = 100,
        VietnamCheckItemRewardFailed = 101,
        VietnamVerifyRewaredSuccess = 102,
        VietnamVerifyRewaredFailed = 103,
        VietnamShowUserNotificationSuccess = 104,
        VietnamShowUserNotificationFailed = 105,
        VietnamShowPageSuccess = 106,
        VietnamShowPageFailed = 107,

        ReplenishOrderSuccess = 110,
        ReplenishOrderFailed = 111,
        TranslateSuccess = 112,
        TranslateFailed = 113,
        GetSDKSystemLanguageSuccess = 114,
        GetSDKSystemLanguageFailed = 115,
        SetSDKSystemLanguageSuccess = 116,
        SetSDKSystemLanguageFailed = 117,
        NoticeCenterStateSuccess = 118,
        NoticeCenterStateFailed = 119,
        CheckGiftcardItemSuccess = 120,
        CheckGiftcardItemFailed = 121,
        QuestionnaireSuccess = 122,
        QuestionnaireFailed = 123,
        // ESdkCommand has no command of this name, so a handler should not expect every event to
        // match a command listed there.
        GetBriselVipSuccess = 124,
        GetBriselVipFailed = 125,

        BuglyEvent = 998,

        // The four-digit events start at 2001 and the four-digit commands at 1001, so these two
        // ranges do not overlap.
        SDKEVENT_GcloudVoice_OnJoinRoom = 2001,
        SDKEVENT_GcloudVoice_OnStatusUpdate = 2002,
        SDKEVENT_GcloudVoice_OnQuitRoom = 2003,
        SDKEVENT_GcloudVoice_OnMemberVoice = 2004,
        SDKEVENT_GcloudVoice_OnUploadFile = 2005,
        SDKEVENT_GcloudVoice_OnDownloadFile = 2006,
        SDKEVENT_GcloudVoice_OnPlayRecordedFile = 2007,
        SDKEVENT_GcloudVoice_OnApplyMessageKey = 2008,
        SDKEVENT_Voice_OpenMic = 2009,
        SDKEVENT_Voice_OpenSpeaker = 2010,
        SDKEVENT_Voice_CloseMic = 2011,
        SDKEVENT_Voice_CloseSpeaker = 2012,
        SDKEVENT_AgreePrivacy = 2013,
        SDKEVENT_CloseAnnouncement = 2014,
    };
};
