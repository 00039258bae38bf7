-- Rows a new database file holds. The administrator's password hash and the prefecture
-- and city masters are added by the program that builds the file.

INSERT INTO V_DB_Ver (DB_Ver) VALUES (1);

INSERT INTO V_Mst_Ver (Gyo_D_Ver, Gyo_C_Ver, Gyo_S_Ver, Todo_Ver, Shiku_Ver)
VALUES ('', '', '', '', '');

INSERT INTO M_Comp (initFlg) VALUES (0);

INSERT INTO M_Chag (ChagCD, ChagName_Kana, ChagName_Kanji, Sex, LastUpdate, NewDate)
VALUES (1, 'ｶﾝﾘｼｬ', '管理者', 2,
        strftime('%Y/%m/%d', 'now', 'localtime'), strftime('%Y/%m/%d', 'now', 'localtime'));

INSERT INTO T_MAX_CustNo (CustNo_MAX, LockFlg) VALUES (0, 0);
INSERT INTO T_MAX_MEMO_KnrNo (MEMO_KnrNo_MAX, LockFlg) VALUES (0, 0);
INSERT INTO T_MAX_DM_KnrNo (DM_KnrNo_MAX, LockFlg) VALUES (0, 0);
INSERT INTO T_MAX_FAX_KnrNo (FAX_KnrNo_MAX, LockFlg) VALUES (0, 0);
INSERT INTO T_MAX_MAIL_KnrNo (MAIL_KnrNo_MAX, LockFlg) VALUES (0, 0);
INSERT INTO T_MAX_Nomal_KnrNo (Nomal_KnrNo_MAX, LockFlg) VALUES (0, 0);

INSERT INTO M_MAIL_SEND_EDIT (MAIL_R_No, MailTitle, MailHonbun, MailSendChag, LastUpdate, NewDate)
VALUES (1, '【@名前・会社名@】様へのご案内',
'【@名前・会社名@】
【@部署名@】
【@担当者名@】様

いつも大変お世話になっております。

このメールは顧客管理システムのサンプル文面です。
メール文面の編集画面で、件名と本文をお使いの内容に合わせて作成してください。
【@名前・会社名@】などの差し込み項目は、送信時にお客様ごとの内容に置き換わります。

今後ともどうぞよろしくお願い申し上げます。',
        1, strftime('%Y/%m/%d %H:%M:%S', 'now', 'localtime'),
        strftime('%Y/%m/%d %H:%M:%S', 'now', 'localtime'));

INSERT INTO M_FAX_SEND_EDIT (FAX_R_No, FAXTitle, FAXHonbun1, FAXHonbun2, FAXSendChag, LastUpdate, NewDate)
VALUES (1, '資料送付のご案内',
'拝啓　時下ますますご清栄のこととお慶び申し上げます。
平素は格別のお引き立てを賜り、厚く御礼申し上げます。',
'下記のとおり資料をお送りいたします。
ご査収のほど、よろしくお願い申し上げます。
ご不明な点がございましたら、お気軽にお問い合わせください。

送付枚数：本状を含め　　枚

敬具',
        1, strftime('%Y/%m/%d %H:%M:%S', 'now', 'localtime'),
        strftime('%Y/%m/%d %H:%M:%S', 'now', 'localtime'));
