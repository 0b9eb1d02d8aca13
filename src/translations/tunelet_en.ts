<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja_JP">
<context>
    <name>tunelet::CommandLine</name>
    <message>
        <source>オプション %1 には値が必要です</source>
        <translation>option %1 needs a value</translation>
    </message>
    <message>
        <source>不明なオプション %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>使い方は tunelet --help で表示されます。</source>
        <translation>Try tunelet --help for how to use it.</translation>
    </message>
    <message>
        <source>使い方: tunelet [オプション] [--] [ファイル...]
        tunelet --export フォルダー [--format 形式] [--jobs 数] [--] ファイル...

MIDI と WAV のファイルを再生します。オプションの後に並べたファイルは
曲リストに加わり、最初のファイルを再生します。Tunelet が動いているときは、
ファイルはそちらに渡されます。
--export を付けると、ウィンドウを開かずに、それぞれのファイルを再生したとおりの
音でフォルダーに書き出します (ファイル名の拡張子を形式のものに替えた名前で。
同じ名前のファイルがあれば、そのファイルは書き出しません)。

オプション:
  --soundfont ファイル  この起動の間、MIDI をこの SoundFont で鳴らします
  --export フォルダー   ファイルを再生せず、このフォルダーに書き出します
  --format 形式         書き出す形式: flac (既定)、wav、ogg
  --jobs 数             同時に書き出すファイルの数 (既定: CPU のコア数)
  -h, --help            この説明を表示して終了します
  --version             バージョンを表示して終了します
  --                    これより後はすべてファイル名として扱います
</source>
        <translation>Usage: tunelet [options] [--] [file...]
       tunelet --export folder [--format format] [--jobs number] [--] file...

Plays MIDI and WAV files. Files named after the options are added to the
song list, and the first of them plays. When Tunelet is already running,
the files go to it.
With --export, each file is written into the folder as it sounds when
played, without a window (named as the file, with the format&apos;s extension;
a file whose name is taken already is not written).

Options:
  --soundfont FILE      play MIDI through this SoundFont for this run
  --export FOLDER       do not play the files: write them into this folder
  --format FORMAT       the format to write: flac (the default), wav, ogg
  --jobs NUMBER         how many files to write at once (default: the CPU&apos;s cores)
  -h, --help            show this help and end
  --version             show the version and end
  --                    treat everything after this as a file name
</translation>
    </message>
    <message>
        <source>%1 %2: 書き出す形式は flac、wav、ogg のどれかです</source>
        <translation>%1 %2: the format to export to is one of flac, wav and ogg</translation>
    </message>
    <message>
        <source>%1 %2: 同時に書き出すファイルの数は 1 から %3 までです</source>
        <translation>%1 %2: the number of files exported at once is 1 to %3</translation>
    </message>
    <message>
        <source>%1 には書き出すファイルが必要です</source>
        <translation>%1 needs the files to export</translation>
    </message>
    <message>
        <source>オプション %1 は --export と一緒に使います</source>
        <translation>option %1 goes with --export</translation>
    </message>
</context>
<context>
    <name>tunelet::ExportCommand</name>
    <message>
        <source>フォルダー %1 を作れません: %2</source>
        <translation>Cannot make the folder %1: %2</translation>
    </message>
    <message>
        <source>%1 には前に挙げた %2 を書き出すため、書き出しません</source>
        <translation>Not exported: %2, given before, is exported to %1</translation>
    </message>
</context>
<context>
    <name>tunelet::ExportConsole</name>
    <message>
        <source>書き出しを取り消しました</source>
        <translation>Export cancelled</translation>
    </message>
    <message>
        <source>書き出しました: %1 → %2</source>
        <translation>Written: %1 → %2</translation>
    </message>
</context>
<context>
    <name>tunelet::ExportWindow</name>
    <message>
        <source>%1 を書き出しています…</source>
        <translation>Exporting %1…</translation>
    </message>
</context>
<context>
    <name>tunelet::FileHandOver</name>
    <message>
        <source>実行中の Tunelet が応答しません。次のファイルは開かれませんでした:
%1</source>
        <translation>The Tunelet already running does not answer. These files were not opened:
%1</translation>
    </message>
</context>
<context>
    <name>tunelet::LyricsWindow</name>
    <message>
        <source>Tunelet &lt;歌詞&gt;</source>
        <translation>Tunelet &lt;LYRICS&gt;</translation>
    </message>
    <message>
        <source>曲名</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>歌詞</source>
        <translation>Lyrics</translation>
    </message>
    <message>
        <source>次の行</source>
        <translation>Next line</translation>
    </message>
    <message>
        <source>再生している曲はありません</source>
        <translation>Nothing is playing</translation>
    </message>
    <message>
        <source>この曲には歌詞がありません</source>
        <translation>This song has no lyrics</translation>
    </message>
</context>
<context>
    <name>tunelet::TfrmAbout</name>
    <message>
        <source>ご意見･ご感想をこちらまでお願いします</source>
        <translation>Please send your comments to</translation>
    </message>
    <message>
        <source>Tunelet プロジェクト</source>
        <translation>The Tunelet project</translation>
    </message>
    <message>
        <source>フリーソフトウェア (GPL 3 以降)</source>
        <translation>Free software, GPLv3 or later</translation>
    </message>
</context>
<context>
    <name>tunelet::TfrmMain</name>
    <message>
        <source>見つけることが出来ませんでした</source>
        <translation>No files were found</translation>
    </message>
    <message>
        <source>再生が終わりました</source>
        <translation>Playback has ended</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙの名前</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙの場所</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>再生位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Controls</translation>
    </message>
    <message>
        <source>前の曲</source>
        <translation>Previous song</translation>
    </message>
    <message>
        <source>再生</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>次の曲</source>
        <translation>Next song</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>&amp;Find</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>ファイルの検索</source>
        <translation>Find files</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>ファイルを開く</source>
        <translation>Open a file</translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation>&amp;Clear</translation>
    </message>
    <message>
        <source>曲リストの初期化</source>
        <translation>Clear the song list</translation>
    </message>
    <message>
        <source>&amp;Setup</source>
        <translation>&amp;Setup</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Setup</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Exit</translation>
    </message>
    <message>
        <source>終わり</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>状態</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>メッセージ</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>連続再生</source>
        <translation>Continuous play</translation>
    </message>
    <message>
        <source>リピート</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>連続再生 (&amp;N)</source>
        <translation>Co&amp;ntinuous play</translation>
    </message>
    <message>
        <source>全曲ﾘﾋﾟｰﾄ再生 (&amp;A)</source>
        <translation>Repeat &amp;all songs</translation>
    </message>
    <message>
        <source>一曲ﾘﾋﾟｰﾄ再生 (&amp;R)</source>
        <translation>&amp;Repeat one song</translation>
    </message>
    <message>
        <source>この曲の名を変更 (&amp;F)</source>
        <translation>Rename this &amp;file</translation>
    </message>
    <message>
        <source>この曲を削除する (&amp;D)</source>
        <translation>&amp;Delete this file</translation>
    </message>
    <message>
        <source>設定 (&amp;S)</source>
        <translation>&amp;Setup</translation>
    </message>
    <message>
        <source>ﾎﾞﾘｭｰﾑｺﾝﾄﾛｰﾙ (&amp;V)</source>
        <translation>&amp;Volume control</translation>
    </message>
    <message>
        <source>終了 (&amp;E)</source>
        <translation>&amp;Exit</translation>
    </message>
    <message>
        <source>%1 個のﾌｧｲﾙは MIDI ﾌｧｲﾙでも WAV ﾌｧｲﾙでもないため、追加しませんでした。</source>
        <translation>%1 file(s) not added: neither MIDI nor WAV.</translation>
    </message>
    <message>
        <source>削除したファイルは元に戻すことはできません。

</source>
        <translation>A deleted file cannot be brought back.

</translation>
    </message>
    <message>
        <source> を削除してもよろしいですか？</source>
        <translation> will be deleted. Are you sure?</translation>
    </message>
    <message>
        <source>削除の確認</source>
        <translation>Delete file</translation>
    </message>
    <message>
        <source> を削除する権限がありません。</source>
        <translation> cannot be deleted: permission denied.</translation>
    </message>
    <message>
        <source> の削除を失敗しました。</source>
        <translation> could not be deleted.</translation>
    </message>
    <message>
        <source> は削除されました。</source>
        <translation> has been deleted.</translation>
    </message>
    <message>
        <source>曲名の変更</source>
        <translation>Rename song</translation>
    </message>
    <message>
        <source> の新しい名前を記入してください</source>
        <translation>: type a new name</translation>
    </message>
    <message>
        <source>新しい曲名を記入してください</source>
        <translation>Please type a new name</translation>
    </message>
    <message>
        <source>名前を変更する権限がありません</source>
        <translation>Cannot rename: permission denied</translation>
    </message>
    <message>
        <source>名前の変更が出来ませんでした</source>
        <translation>The file could not be renamed</translation>
    </message>
    <message>
        <source> は、</source>
        <translation> has been renamed to </translation>
    </message>
    <message>
        <source> に変更されました</source>
        <translation>.</translation>
    </message>
    <message>
        <source> 準備中････</source>
        <translation> Preparing…</translation>
    </message>
    <message>
        <source> 個のﾌｧｲﾙを見つけました。</source>
        <translation> files found.</translation>
    </message>
    <message>
        <source>C</source>
        <comment>status panel: continuous play</comment>
        <translation>C</translation>
    </message>
    <message>
        <source>R</source>
        <comment>status panel: repeat one</comment>
        <translation>R</translation>
    </message>
    <message>
        <source>A</source>
        <comment>status panel: repeat all</comment>
        <translation>A</translation>
    </message>
    <message>
        <source> %1 を再生中････</source>
        <extracomment>%1 is the track&apos;s display name.</extracomment>
        <translation> Playing %1…</translation>
    </message>
    <message>
        <source>MIDI ﾌｧｲﾙ (*.mid)|*.mid;*.midi;*.kar;*.rmi|WAV ﾌｧｲﾙ (*.wav)|*.wav</source>
        <extracomment>Pairs of a name shown and its patterns (parted by &quot;;&quot;), all parted by &quot;|&quot;.</extracomment>
        <translation>MIDI files (*.mid)|*.mid;*.midi;*.kar;*.rmi|WAV files (*.wav)|*.wav</translation>
    </message>
    <message>
        <source>%1 を MIDI の音源 (SoundFont) として使いますか？

次の曲から、この音源で再生します。</source>
        <translation>Use %1 as the SoundFont for MIDI?

Songs play with it from the next one on.</translation>
    </message>
    <message>
        <source>音源の変更</source>
        <translation>Change SoundFont</translation>
    </message>
    <message>
        <source>ループ再生 (&amp;O)</source>
        <translation>Play l&amp;oops</translation>
    </message>
    <message>
        <source>この曲を書き出す (&amp;W)…</source>
        <translation>&amp;Export this song…</translation>
    </message>
    <message>
        <source>FLAC ﾌｧｲﾙ (*.flac)|*.flac|WAV ﾌｧｲﾙ (*.wav)|*.wav|Ogg Vorbis ﾌｧｲﾙ (*.ogg)|*.ogg</source>
        <extracomment>Pairs of a name shown and its patterns (parted by &quot;;&quot;), all parted by &quot;|&quot;.</extracomment>
        <translation>FLAC files (*.flac)|*.flac|WAV files (*.wav)|*.wav|Ogg Vorbis files (*.ogg)|*.ogg</translation>
    </message>
    <message>
        <source> には書き出せません。名前の終わりを .flac、.wav、.ogg のどれかにしてください。</source>
        <translation> cannot be written. End the name with .flac, .wav or .ogg.</translation>
    </message>
    <message>
        <source> を書き出しました。</source>
        <translation> has been written.</translation>
        <source>ほか %1 個のフォルダー</source>
        <translation>and %1 more folders</translation>
    </message>
    <message>
        <source>次のフォルダーは応答しなかったため、検索されませんでした:
%1</source>
        <translation>These folders did not answer and were not searched:
%1</translation>
    </message>
    <message>
        <source>歌詞 (&amp;L)</source>
        <translation>&amp;Lyrics</translation>
    </message>
    <message>
        <source>%1 が見つかりません。</source>
        <translation>Not found: %1</translation>
    </message>
    <message>
        <source>%1 ほか %2 個のﾌｧｲﾙが見つかりません。</source>
        <translation>Not found: %1 and %2 more file(s).</translation>
    </message>
    <message>
        <source> %1 を一時停止中</source>
        <extracomment>%1 is the track's display name.</extracomment>
        <translation> Paused: %1</translation>
    </message>
</context>
<context>
    <name>tunelet::TfrmSetup</name>
    <message>
        <source>Tunelet &lt;SETUP&gt;</source>
        <translation>Tunelet &lt;SETUP&gt;</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙの検索</source>
        <translation>Find files</translation>
    </message>
    <message>
        <source>MIDI ＆ WAV ﾌｧｲﾙを検索</source>
        <translation>Find MIDI and WAV files</translation>
    </message>
    <message>
        <source>MIDI ﾌｧｲﾙだけを検索</source>
        <translation>Find MIDI files only</translation>
    </message>
    <message>
        <source>WAV ﾌｧｲﾙだけを検索</source>
        <translation>Find WAV files only</translation>
    </message>
    <message>
        <source>連続再生をする</source>
        <translation>Continuous play</translation>
    </message>
    <message>
        <source>一曲リピート再生をする</source>
        <translation>Repeat one song</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>検索するドライブ</source>
        <translation>Drive to search</translation>
    </message>
    <message>
        <source>起動したら自動的に検索する</source>
        <translation>Find files at start-up</translation>
    </message>
    <message>
        <source>起動と同時に再生する</source>
        <translation>Play at start-up</translation>
    </message>
    <message>
        <source>常に手前に表示する</source>
        <translation>Always on top</translation>
    </message>
    <message>
        <source>全曲リピート再生をする</source>
        <translation>Repeat all songs</translation>
    </message>
    <message>
        <source>検索するドライブ ：</source>
        <translation>Drive to search:</translation>
    </message>
    <message>
        <source>次の起動時から有効です</source>
        <translation>Takes effect at the next start</translation>
    </message>
</context>
<context>
    <name>tunelet::VolumeWindow</name>
    <message>
        <source>Tunelet &lt;VOLUME&gt;</source>
        <translation>Tunelet &lt;VOLUME&gt;</translation>
    </message>
    <message>
        <source>音量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>%1 %</source>
        <extracomment>%1 is the volume in percent of full.</extracomment>
        <translation>%1%</translation>
    </message>
</context>
<context>
    <name>tunelet::media</name>
    <message>
        <source>No MCI device open</source>
        <translation>No MCI device open</translation>
    </message>
    <message>
        <source>ファイルが見つかりません</source>
        <translation>File not found</translation>
    </message>
    <message>
        <source>ファイルを開く権限がありません</source>
        <translation>No permission to open the file</translation>
    </message>
    <message>
        <source>ファイルではないため再生できません</source>
        <translation>Cannot play: not a file</translation>
    </message>
    <message>
        <source>ファイルを読み込めません</source>
        <translation>Cannot read the file</translation>
    </message>
    <message>
        <source>再生できない形式のファイルです</source>
        <translation>This kind of file cannot be played</translation>
    </message>
    <message>
        <source>サウンド デバイスを開けません</source>
        <translation>Cannot open the sound device</translation>
    </message>
    <message>
        <source>SoundFont がインストールされていないため MIDI を再生できません</source>
        <translation>Cannot play MIDI: no SoundFont is installed</translation>
    </message>
    <message>
        <source>音声モジュール (libtunelet_audio.so) を読み込めないため再生できません</source>
        <translation>Cannot play: the audio module (libtunelet_audio.so) cannot be loaded</translation>
    </message>
    <message>
        <source>MIDI シンセサイザーを準備できません</source>
        <translation>Cannot set up the MIDI synthesizer</translation>
    </message>
    <message>
        <source>チャンネル数が多すぎるため再生できません</source>
        <translation>Cannot play: too many channels</translation>
    </message>
    <message>
        <source>ファイルが応答しません</source>
        <translation>The file does not answer</translation>
    </message>
    <message>
        <source>SoundFont「%1」を使えません: %2</source>
        <translation>Cannot use the SoundFont “%1”: %2</translation>
    </message>
    <message>
        <source>ファイルではありません</source>
        <translation>Not a file</translation>
    </message>
    <message>
        <source>ファイルが空です</source>
        <translation>The file is empty</translation>
    </message>
    <message>
        <source>SoundFont (SF2、SF3、DLS) のファイルではありません</source>
        <translation>Not a SoundFont (SF2, SF3, DLS) file</translation>
    </message>
    <message>
        <source>ファイルが途中で切れています</source>
        <translation>The file is cut short</translation>
    </message>
    <message>
        <source>ファイルが壊れているか、読み込めない形式です</source>
        <translation>The file is damaged or in a format that cannot be read</translation>
    </message>
    <message>
        <source>%1 はすでにあるため書き出しません</source>
        <translation>Not exported: %1 is there already</translation>
    </message>
    <message>
        <source>%1 に書き込めません: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
</context>
<context>
    <name>tunelet::platform::IniFile</name>
    <message>
        <source>Unable to write to %1</source>
        <translation>Unable to write to %1</translation>
    </message>
</context>
</TS>
