-- The tables of one competition file. Every competition is a copy of the template built from
-- this file; the program itself never adds a table, a column or an index.
--
-- Text columns compare the way the program's users expect (ASCII without case, Japanese in
-- CP932 code order): collation JET, registered on every connection. Yes/no columns hold 0/1.
-- Byte limits of the text columns live in src/core/schema_limits.cpp: SQLite does not check them.
-- Columns whose default is 0 can never hold NULL: a NULL written to them becomes 0 (the lock
-- checks and the code readers would otherwise fail on it).

CREATE TABLE [マスタ_実施競技] (
  [ID]             INTEGER PRIMARY KEY AUTOINCREMENT,
  [表示順]         INTEGER,
  [部門名]         TEXT COLLATE JET,
  [種目名]         TEXT COLLATE JET,
  [規格]           TEXT COLLATE JET,
  [種目種類]       INTEGER,
  [タイム表示]     INTEGER,
  [風計測]         INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [使用マスタID]   INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [県出場人数]     INTEGER,
  [番編対象部門]   TEXT COLLATE JET,
  [記録済状況]     TEXT COLLATE JET,
  [ラウンド呼称0]  TEXT COLLATE JET,
  [ラウンド呼称1]  TEXT COLLATE JET,
  [ラウンド呼称2]  TEXT COLLATE JET,
  [組数0]          INTEGER,
  [組数1]          INTEGER,
  [組数2]          INTEGER,
  [レーン数0]      INTEGER,
  [レーン数1]      INTEGER,
  [レーン数2]      INTEGER,
  [日付0]          TEXT COLLATE JET,
  [日付1]          TEXT COLLATE JET,
  [日付2]          TEXT COLLATE JET,
  [開始時刻0]      TEXT COLLATE JET,
  [開始時刻1]      TEXT COLLATE JET,
  [開始時刻2]      TEXT COLLATE JET,
  [招集時刻0]      TEXT COLLATE JET,
  [招集時刻1]      TEXT COLLATE JET,
  [招集時刻2]      TEXT COLLATE JET,
  [計測単位0]      INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [計測単位1]      INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [計測単位2]      INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [バック0]        INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [バック1]        INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [バック2]        INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [通過着0]        INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [通過着1]        INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [通過プラス0]    INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [通過プラス1]    INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX [IX_実施競技_表示順] ON [マスタ_実施競技] ([表示順]);

-- [ID] is the event's [ID], given by the writer.
CREATE TABLE [マスタ_実施競技_更新回数] (
  [ID]                       INTEGER PRIMARY KEY,
  [エントリー更新回数0]       INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [エントリー更新回数1]       INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [エントリー更新回数2]       INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [エントリー更新回数9]       INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [記録更新回数0]             INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [記録更新回数1]             INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [記録更新回数2]             INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [競技者マスタ更新回数0]     INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [競技者マスタ更新回数1]     INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [競技者マスタ更新回数2]     INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [競技者マスタ更新回数9]     INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [エントリー競技者更新回数0] INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [エントリー競技者更新回数1] INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [エントリー競技者更新回数2] INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [エントリー競技者更新回数9] INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);

CREATE TABLE [マスタ_エントリー] (
  [ID]           INTEGER PRIMARY KEY AUTOINCREMENT,
  [種目ID]       INTEGER,
  [ラウンド]     INTEGER,
  [組]           INTEGER,
  [レーン]       INTEGER,
  [ナンバー]     INTEGER,
  [競技者名]     TEXT COLLATE JET,
  [競技者名カナ] TEXT COLLATE JET,
  [学年]         TEXT COLLATE JET,
  [所属]         TEXT COLLATE JET,
  [所属カナ]     TEXT COLLATE JET,
  [都道府県]     TEXT COLLATE JET,
  [マスタ外]     INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [集計部門]     TEXT COLLATE JET,
  [参考記録]     TEXT COLLATE JET,
  [順位]         INTEGER
);
CREATE INDEX [IX_エントリー_枠] ON [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン]);
CREATE INDEX [IX_エントリー_ナンバー] ON [マスタ_エントリー] ([ナンバー]);

CREATE TABLE [マスタ_Rエントリー] (
  [ID]            INTEGER PRIMARY KEY AUTOINCREMENT,
  [種目ID]        INTEGER,
  [ラウンド]      INTEGER,
  [組]            INTEGER,
  [レーン]        INTEGER,
  [チーム名]      TEXT COLLATE JET,
  [チーム名カナ]  TEXT COLLATE JET,
  [都道府県]      TEXT COLLATE JET,
  [集計部門]      TEXT COLLATE JET,
  [集計所属名]    TEXT COLLATE JET,
  [参考記録]      TEXT COLLATE JET,
  [順位]          INTEGER,
  [ナンバー1]     INTEGER,
  [ナンバー2]     INTEGER,
  [ナンバー3]     INTEGER,
  [ナンバー4]     INTEGER,
  [ナンバー5]     INTEGER,
  [ナンバー6]     INTEGER,
  [ナンバー7]     INTEGER,
  [ナンバー8]     INTEGER,
  [競技者名1]     TEXT COLLATE JET,
  [競技者名2]     TEXT COLLATE JET,
  [競技者名3]     TEXT COLLATE JET,
  [競技者名4]     TEXT COLLATE JET,
  [競技者名5]     TEXT COLLATE JET,
  [競技者名6]     TEXT COLLATE JET,
  [競技者名7]     TEXT COLLATE JET,
  [競技者名8]     TEXT COLLATE JET,
  [競技者名カナ1] TEXT COLLATE JET,
  [競技者名カナ2] TEXT COLLATE JET,
  [競技者名カナ3] TEXT COLLATE JET,
  [競技者名カナ4] TEXT COLLATE JET,
  [競技者名カナ5] TEXT COLLATE JET,
  [競技者名カナ6] TEXT COLLATE JET,
  [競技者名カナ7] TEXT COLLATE JET,
  [競技者名カナ8] TEXT COLLATE JET,
  [学年1]         TEXT COLLATE JET,
  [学年2]         TEXT COLLATE JET,
  [学年3]         TEXT COLLATE JET,
  [学年4]         TEXT COLLATE JET,
  [学年5]         TEXT COLLATE JET,
  [学年6]         TEXT COLLATE JET,
  [学年7]         TEXT COLLATE JET,
  [学年8]         TEXT COLLATE JET,
  [マスタ外1]     INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [マスタ外2]     INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [マスタ外3]     INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [マスタ外4]     INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [マスタ外5]     INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [マスタ外6]     INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [マスタ外7]     INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [マスタ外8]     INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [走順1]         INTEGER,
  [走順2]         INTEGER,
  [走順3]         INTEGER,
  [走順4]         INTEGER,
  [走順5]         INTEGER,
  [走順6]         INTEGER,
  [走順7]         INTEGER,
  [走順8]         INTEGER
);
CREATE INDEX [IX_Rエントリー_枠] ON [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン]);

CREATE TABLE [マスタ_トラック記録] (
  [ID]             INTEGER PRIMARY KEY AUTOINCREMENT,
  [種目ID]         INTEGER,
  [ラウンド]       INTEGER,
  [組]             INTEGER,
  [画面表示順]     INTEGER,
  [着順]           INTEGER,
  [レーン]         INTEGER,
  [記録]           INTEGER,
  [記録詳細]       INTEGER,
  [失格棄権]       TEXT COLLATE JET,
  [備考]           TEXT COLLATE JET,
  [総合順位]       INTEGER,
  [順位集計部門]   TEXT COLLATE JET,
  [番組編成着順]   INTEGER,
  [次ラウンド進出] INTEGER
);
CREATE INDEX [IX_トラック記録_行] ON [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順]);

CREATE TABLE [マスタ_トラック風] (
  [ID]       INTEGER PRIMARY KEY AUTOINCREMENT,
  [種目ID]   INTEGER,
  [ラウンド] INTEGER,
  [組]       INTEGER,
  [風]       INTEGER
);
CREATE INDEX [IX_トラック風_組] ON [マスタ_トラック風] ([種目ID], [ラウンド], [組]);

CREATE TABLE [マスタ_フィールド] (
  [ID]           INTEGER PRIMARY KEY AUTOINCREMENT,
  [種目ID]       INTEGER,
  [試技順]       INTEGER,
  [ナンバー]     INTEGER,
  [競技者名]     TEXT COLLATE JET,
  [競技者名カナ] TEXT COLLATE JET,
  [学年]         TEXT COLLATE JET,
  [所属]         TEXT COLLATE JET,
  [所属カナ]     TEXT COLLATE JET,
  [都道府県]     TEXT COLLATE JET,
  [マスタ外]     INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [集計部門]     TEXT COLLATE JET,
  [記録]         INTEGER,
  [風]           INTEGER,
  [公認記録]     INTEGER,
  [公認風]       INTEGER,
  [順位]         INTEGER,
  [推定順位]     INTEGER,
  [失格棄権]     TEXT COLLATE JET,
  [備考]         TEXT COLLATE JET
);
CREATE INDEX [IX_フィールド_試技順] ON [マスタ_フィールド] ([種目ID], [試技順]);
CREATE INDEX [IX_フィールド_ナンバー] ON [マスタ_フィールド] ([ナンバー]);

CREATE TABLE [マスタ_写真判定状況] (
  [ID]       INTEGER PRIMARY KEY AUTOINCREMENT,
  [種目ID]   INTEGER,
  [ラウンド] INTEGER,
  [順序]     INTEGER,
  [状況]     TEXT COLLATE JET
);
CREATE INDEX [IX_写真判定状況_ラウンド] ON [マスタ_写真判定状況] ([種目ID], [ラウンド]);

CREATE TABLE [マスタ_失格棄権] (
  [失格棄権コード] TEXT COLLATE JET PRIMARY KEY,
  [失棄表示順]     INTEGER
);

CREATE TABLE [ログ_チェック日時] (
  [ID]           INTEGER PRIMARY KEY AUTOINCREMENT,
  [種目ID]       INTEGER,
  [ラウンド]     INTEGER,
  [組]           INTEGER,
  [チェック種類] INTEGER,
  [チェック日時] TEXT COLLATE JET
);
CREATE INDEX [IX_チェック日時_組] ON [ログ_チェック日時] ([種目ID], [ラウンド], [組]);

CREATE TABLE [マスタ_競技者M名称] (
  [ID]         INTEGER PRIMARY KEY AUTOINCREMENT,
  [マスタ名称] TEXT COLLATE JET,
  [表示順]     INTEGER,
  [更新回数]   INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);

CREATE TABLE [マスタ_競技者詳細] (
  [ID]           INTEGER PRIMARY KEY AUTOINCREMENT,
  [マスタID]     INTEGER,
  [ナンバー]     INTEGER,
  [競技者名]     TEXT COLLATE JET,
  [競技者名カナ] TEXT COLLATE JET,
  [学年]         TEXT COLLATE JET,
  [所属]         TEXT COLLATE JET,
  [所属カナ]     TEXT COLLATE JET,
  [都道府県]     TEXT COLLATE JET,
  [無効]         INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX [IX_競技者詳細_ナンバー] ON [マスタ_競技者詳細] ([マスタID], [ナンバー]);

CREATE TABLE [マスタ_大会記録ヘッダ] (
  [ID]               INTEGER PRIMARY KEY AUTOINCREMENT,
  [マスタ名称]       TEXT COLLATE JET,
  [表示順]           INTEGER,
  [新記録備考表示]   TEXT COLLATE JET,
  [タイ記録備考表示] TEXT COLLATE JET,
  [風力考慮なし]     INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [計測単位]         INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
  [更新回数]         INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);

CREATE TABLE [マスタ_大会記録本体] (
  [ID]              INTEGER PRIMARY KEY AUTOINCREMENT,
  [マスタID]        INTEGER,
  [適用部門]        TEXT COLLATE JET,
  [種目名]          TEXT COLLATE JET,
  [記録]            INTEGER,
  [樹立日]          TEXT COLLATE JET,
  [競技者名]        TEXT COLLATE JET,
  [所属]            TEXT COLLATE JET,
  [都道府県]        TEXT COLLATE JET,
  [リレーオーダー1] TEXT COLLATE JET,
  [リレーオーダー2] TEXT COLLATE JET,
  [リレーオーダー3] TEXT COLLATE JET,
  [リレーオーダー4] TEXT COLLATE JET
);
CREATE INDEX [IX_大会記録本体_マスタ] ON [マスタ_大会記録本体] ([マスタID], [種目名]);

CREATE TABLE [マスタ_グラウンドコンディション] (
  [ID]   INTEGER PRIMARY KEY AUTOINCREMENT,
  [月]   INTEGER,
  [日]   INTEGER,
  [時]   INTEGER,
  [分]   INTEGER,
  [天候] TEXT COLLATE JET,
  [気温] INTEGER,
  [湿度] INTEGER,
  [風向] TEXT COLLATE JET,
  [風速] INTEGER,
  [備考] TEXT COLLATE JET
);

-- What the operator set aside for an athlete a save of the results grid took off every row of
-- his heat ([選手]: his bib, name or team as views/athlete_rows names him): his status, the hidden
-- place beside it and his remark, which a save that puts him on a row of the heat again gives
-- back. A file made before this table keeps them in the view that set them aside.
CREATE TABLE [保留_組外選手] (
  [ID]       INTEGER PRIMARY KEY AUTOINCREMENT,
  [種目ID]   INTEGER,
  [ラウンド] INTEGER,
  [組]       INTEGER,
  [選手]     TEXT COLLATE JET,
  [失格棄権] TEXT COLLATE JET,
  [着順]     INTEGER,
  [備考]     TEXT COLLATE JET
);
CREATE INDEX [IX_組外選手_組] ON [保留_組外選手] ([種目ID], [ラウンド], [組]);

-- A status row whose hidden place ([着順]) was its own alone when it took the status, though a
-- runner of its time behind it has moved up onto that place since: the photo told them apart,
-- so the status going gives him the place back ahead of that runner, not a tie beside him. Kept
-- for the row ([記録ID]: [マスタ_トラック記録].[ID]) as long as its lane, place and times are
-- those written here. A file made before this table takes every such place back as a tie.
CREATE TABLE [保留_単独着順] (
  [ID]       INTEGER PRIMARY KEY AUTOINCREMENT,
  [種目ID]   INTEGER,
  [ラウンド] INTEGER,
  [組]       INTEGER,
  [記録ID]   INTEGER,
  [レーン]   INTEGER,
  [着順]     INTEGER,
  [記録]     INTEGER,
  [記録詳細] INTEGER
);
CREATE INDEX [IX_単独着順_記録] ON [保留_単独着順] ([記録ID]);

-- A row of nobody (no lane) whose athlete held a status on it when a save took him off: his
-- status had given its place up, and the runners behind closed up over it, so a runner put onto
-- the row later takes the place back, those behind moving down (onto an untimed row, the place
-- his lack of a time gives him, behind every timed runner), while one who brings a status hides
-- it again and moves nobody. A row a runner without a status left keeps its place as his: the
-- next runner put onto it stands there beside whoever holds it. Kept for the row ([記録ID]) as
-- long as its times are those written here. A file made before this table works it out from the
-- rows: a timed row of nobody in a place a runner of another time holds, an untimed one in a
-- place a runner holds.
CREATE TABLE [保留_返上着順] (
  [ID]       INTEGER PRIMARY KEY AUTOINCREMENT,
  [種目ID]   INTEGER,
  [ラウンド] INTEGER,
  [組]       INTEGER,
  [記録ID]   INTEGER,
  [記録]     INTEGER,
  [記録詳細] INTEGER
);
CREATE INDEX [IX_返上着順_記録] ON [保留_返上着順] ([記録ID]);

-- Fixed rows 0..3, one per lockable view.
CREATE TABLE [マスタ_タイムテーブル更新回数] (
  [ID]       INTEGER PRIMARY KEY,
  [更新回数] INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);

-- Not unique: a file may carry a key twice, and refusing its copy would lose the file.
CREATE TABLE [マスタ_プロパティ] (
  [プロパティ名] TEXT COLLATE JET,
  [値]           TEXT COLLATE JET
);
CREATE INDEX [IX_プロパティ_名] ON [マスタ_プロパティ] ([プロパティ名]);

CREATE TABLE [マスタ_種目] (
  [ID]         INTEGER PRIMARY KEY AUTOINCREMENT,
  [種目名称]   TEXT COLLATE JET,
  [種目種類]   INTEGER,
  [タイム表示] INTEGER,
  [風計測]     INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);

CREATE TABLE [マスタ_部門] (
  [ID]       INTEGER PRIMARY KEY AUTOINCREMENT,
  [部門名称] TEXT COLLATE JET
);

CREATE TABLE [番号テーブル] (
  [番号] INTEGER PRIMARY KEY
);

CREATE TABLE [更新日] (
  [更新日] TEXT COLLATE JET
);
