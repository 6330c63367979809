<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Brevane</name>
    <message>
        <source>Quellin(Zelto联运版)</source>
        <translation>Quellin (Zelto edition)</translation>
    </message>
    <message>
        <source>当前版本：</source>
        <translation>Version: </translation>
    </message>
    <message>
        <source>您是否要关闭软件？</source>
        <translation>Close the program?</translation>
    </message>
    <message>
        <source>继续录制</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>仍然关闭</source>
        <translation>Close anyway</translation>
    </message>
    <message>
        <source>录音软件已经在运行</source>
        <translation>The recorder is already running</translation>
    </message>
    <message>
        <source>本软件同时只能运行一个，请在这个窗口中继续操作。</source>
        <translation>Only one copy of the program can run; please carry on in this window.</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>Not enough disk space</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>仍然开始</source>
        <translation>Start anyway</translation>
    </message>
    <message>
        <source>保存位置所在的磁盘剩余空间不够录制十分钟，录音可能会因磁盘写满而中断。</source>
        <translation>The disk of the save folder has room for less than ten minutes; the recording may stop when the disk is full.</translation>
    </message>
    <message>
        <source>中断的录音</source>
        <translation>Interrupted recordings</translation>
    </message>
    <message>
        <source>暂停录音(F8)</source>
        <translation>Pause (F8)</translation>
    </message>
    <message>
        <source>继续录音(F7)</source>
        <translation>Resume (F7)</translation>
    </message>
    <message>
        <source>正在保存录音…</source>
        <translation>Saving the recording…</translation>
    </message>
    <message>
        <source>正在保存…</source>
        <translation>Saving…</translation>
    </message>
    <message>
        <source>开始录制(F7)</source>
        <translation>Record (F7)</translation>
    </message>
    <message>
        <source>录音列表无法保存</source>
        <translation>The recordings list could not be saved</translation>
    </message>
    <message>
        <source>无法播放录音</source>
        <translation>Cannot play the recording</translation>
    </message>
    <message>
        <source>文件夹不存在</source>
        <translation>Folder not found</translation>
    </message>
    <message>
        <source>录音所在的文件夹 %1 已不存在，可能已被移动或删除。</source>
        <translation>The folder %1 of the recording no longer exists; it may have been moved or deleted.</translation>
    </message>
    <message>
        <source>删除录音</source>
        <translation>Delete recording</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>确定删除 %1 吗？</source>
        <translation>Delete %1?</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>使用教程</source>
        <translation>Tutorial</translation>
    </message>
    <message>
        <source>产品官网</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>关于我们</source>
        <translation>About</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>全局快捷键（F7/F8/F9）</source>
        <translation>System-wide keys (F7/F8/F9)</translation>
    </message>
    <message>
        <source>在其他程序中也可以用 F7/F8/F9 控制录音</source>
        <translation>F7/F8/F9 control the recording from any program</translation>
    </message>
    <message>
        <source>全局快捷键</source>
        <translation>System-wide keys</translation>
    </message>
    <message>
        <source>无法从桌面获取按键，全局快捷键不可用。
F7/F8/F9 只在本软件的窗口中有效。</source>
        <translation>The keys cannot be taken from the desktop; system-wide keys are not available.
F7/F8/F9 work only in this program&apos;s windows.</translation>
    </message>
    <message>
        <source>%1 已被其他程序占用，无法全局使用。</source>
        <translation>%1 is held by another program and cannot be used system-wide.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>其余快捷键在任何程序中都有效。</source>
        <translation>The other keys work in any program.</translation>
    </message>
    <message>
        <source>选择文件夹</source>
        <translation>Choose folder</translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>As the system</translation>
    </message>
    <message>
        <source>程序下次启动时将使用 %1。</source>
        <translation>The program will use %1 from its next start.</translation>
    </message>
    <message>
        <source>定时录音任务会保留，软件再次运行时继续执行；软件关闭期间不会录音。</source>
        <translation>Scheduled tasks are kept and run again once the program runs; nothing is recorded while it is closed.</translation>
    </message>
    <message>
        <source>这个位置没有回收站，文件将被永久删除，无法恢复。</source>
        <translation>There is no trash here: the file will be deleted for good and cannot be restored.</translation>
    </message>
    <message>
        <source>文件将移到回收站。</source>
        <translation>The file will be moved to the trash.</translation>
    </message>
    <message>
        <source>无法重命名</source>
        <translation>Cannot rename</translation>
    </message>
    <message>
        <source>开机时启动</source>
        <translation>Start when I log in</translation>
    </message>
    <message>
        <source>登录电脑后自动启动本软件，定时录音任务照常执行</source>
        <translation>Start the program when you log in, so scheduled tasks still run</translation>
    </message>
    <message>
        <source>关闭窗口后在托盘中继续运行</source>
        <translation>Keep running in the tray when closed</translation>
    </message>
    <message>
        <source>无法%1开机启动项 %2：%3</source>
        <translation>Cannot %1 the autostart entry %2: %3</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>write</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>remove</translation>
    </message>
    <message>
        <source>系统默认</source>
        <translation>System default</translation>
    </message>
</context>
<context>
    <name>BrevaneClass</name>
    <message>
        <source>&quot;Quellin&quot;</source>
        <translation>&quot;Quellin&quot;</translation>
    </message>
    <message>
        <source>Quellin助手</source>
        <translation>Quellin Helper</translation>
    </message>
    <message>
        <source>客服</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>系统声音</source>
        <translation>System sound</translation>
    </message>
    <message>
        <source>麦克风</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>格式选项：</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>MP3</source>
        <translation>MP3</translation>
    </message>
    <message>
        <source>声音来源：</source>
        <translation>Source:</translation>
    </message>
    <message>
        <source>仅系统声音</source>
        <translation>System sound</translation>
    </message>
    <message>
        <source>仅麦克风声音</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>Both</translation>
    </message>
    <message>
        <source>录音质量：</source>
        <translation>Quality:</translation>
    </message>
    <message>
        <source>128kbps</source>
        <translation>128kbps</translation>
    </message>
    <message>
        <source>256kbps</source>
        <translation>256kbps</translation>
    </message>
    <message>
        <source>320kbps</source>
        <translation>320kbps</translation>
    </message>
    <message>
        <source>打开悬浮：</source>
        <translation>Floating:</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>保存位置：</source>
        <translation>Save to:</translation>
    </message>
    <message>
        <source>/home/download</source>
        <translation>/home/download</translation>
    </message>
    <message>
        <source>更改目录</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>开始录制(F7)</source>
        <translation>Record (F7)</translation>
    </message>
    <message>
        <source>结束录制(F9)</source>
        <translation>Stop (F9)</translation>
    </message>
    <message>
        <source>录音列表</source>
        <translation>Recordings</translation>
    </message>
    <message>
        <source>定时录制</source>
        <translation>Scheduled</translation>
    </message>
    <message>
        <source>当前版本：0.1 </source>
        <translation>Version: 0.1 </translation>
    </message>
    <message>
        <source>联系客服</source>
        <translation>Contact support</translation>
    </message>
    <message>
        <source>系统声音音量</source>
        <translation>System sound level</translation>
    </message>
    <message>
        <source>麦克风音量</source>
        <translation>Microphone level</translation>
    </message>
    <message>
        <source>格式选项</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>声音来源</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>麦克风：</source>
        <translation>Mic:</translation>
    </message>
    <message>
        <source>输出：</source>
        <translation>Output:</translation>
    </message>
    <message>
        <source>录音质量</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Output</translation>
    </message>
</context>
<context>
    <name>FloatWidget</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>录音悬浮框</source>
        <translation>Floating recorder</translation>
    </message>
    <message>
        <source>悬浮框菜单</source>
        <translation>Floating window menu</translation>
    </message>
    <message>
        <source>显示主界面</source>
        <translation>Show main window</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>联系客服</source>
        <translation>Contact support</translation>
    </message>
    <message>
        <source>隐藏悬浮框</source>
        <translation>Hide floating window</translation>
    </message>
    <message>
        <source>定时录制</source>
        <translation>Scheduled</translation>
    </message>
    <message>
        <source>系统声音音量</source>
        <translation>System sound level</translation>
    </message>
    <message>
        <source>麦克风音量</source>
        <translation>Microphone level</translation>
    </message>
    <message>
        <source>开始录制</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>结束录制</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>暂停录制</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>继续录制</source>
        <translation>Resume</translation>
    </message>
</context>
<context>
    <name>HalvoraAboutDialog</name>
    <message>
        <source>关于我们</source>
        <translation>About</translation>
    </message>
    <message>
        <source>感谢您的使用！</source>
        <translation>Thank you for using it!</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>版本：%1</source>
        <translation>Version: %1</translation>
    </message>
</context>
<context>
    <name>HalvoraHelper</name>
    <message>
        <source>精选推荐：更多实用小工具，敬请期待</source>
        <translation>Recommended: more handy tools coming soon</translation>
    </message>
    <message>
        <source>发现新版本 %1（当前版本 %2）。</source>
        <translation>A new version %1 is available (this is %2).</translation>
    </message>
    <message>
        <source>当前已是最新版本（%1）</source>
        <translation>This is the latest version (%1).</translation>
    </message>
    <message>
        <source>无法检查更新：没有设置更新地址。</source>
        <translation>Cannot check for updates: no update address is set.</translation>
    </message>
    <message>
        <source>无法检查更新：更新服务器没有应答（%1）。</source>
        <translation>Cannot check for updates: the update server did not answer (%1).</translation>
    </message>
    <message>
        <source>无法检查更新：更新服务器的回答太长（第一行超过 %1 字节），不是版本号。</source>
        <translation>Cannot check for updates: the update server&apos;s answer is too long (a first line over %1 bytes) to be a version.</translation>
    </message>
    <message>
        <source>无法检查更新：更新服务器的回答无法识别。</source>
        <translation>Cannot check for updates: the update server&apos;s answer names no version.</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>HalvoraUpdateCheck</name>
    <message>
        <source>%1 秒内没有应答</source>
        <translation>no answer within %1 seconds</translation>
    </message>
    <message>
        <source>%1 秒内没有收到完整的回答</source>
        <translation>no complete answer within %1 seconds</translation>
    </message>
</context>
<context>
    <name>InterruptedRecordings</name>
    <message>
        <source>已恢复中断的录音：</source>
        <translation>Interrupted recordings finished: </translation>
    </message>
    <message>
        <source>无法恢复的录音片段保存在：</source>
        <translation>Segments that could not be recovered are kept in: </translation>
    </message>
    <message>
        <source>（原因写在其中的“%1”里）</source>
        <translation> (the reasons are in &quot;%1&quot; there)</translation>
    </message>
    <message>
        <source>另有 %1 个录音没有完成，详见日志 log.txt</source>
        <translation>%1 more recordings were not finished; see the log log.txt</translation>
    </message>
    <message>
        <source>录音文件夹 %1 现在找不到（所在的磁盘可能没有连接），连接后下次启动时会完成其中的录音</source>
        <translation>The recording folder %1 cannot be found now (its disk may not be connected); its recording is finished at the next start once it is connected</translation>
    </message>
    <message>
        <source>录音文件夹 %1 已不存在（保存位置被移走或删除），其中的录音无法恢复</source>
        <translation>The recording folder %1 no longer exists (the save folder was moved or deleted); its recording cannot be recovered</translation>
    </message>
    <message>
        <source>录音文件夹 %1 被另一台计算机（%2）上的录音程序占用，没有恢复；录音片段在这个文件夹中</source>
        <translation>The recording folder %1 is held by the recorder on another computer (%2) and was not recovered; the segments are in this folder</translation>
    </message>
    <message>
        <source>录音文件夹 %1 无法写入，其中的录音没有恢复；录音片段在这个文件夹中</source>
        <translation>The recording folder %1 cannot be written; its recording was not recovered; the segments are in this folder</translation>
    </message>
    <message>
        <source>录音文件夹 %1 的记录文件无法读取，其中的录音没有恢复；录音片段在这个文件夹中</source>
        <translation>The note of the recording folder %1 cannot be read; its recording was not recovered; the segments are in this folder</translation>
    </message>
    <message>
        <source>录音文件夹 %1 中的 %2 不是普通文件，其中的录音没有恢复</source>
        <translation>%2 in the recording folder %1 is not a regular file; its recording was not recovered</translation>
    </message>
    <message>
        <source>片段 %1 无法读取（%2）</source>
        <translation>Segment %1 cannot be read (%2)</translation>
    </message>
    <message>
        <source>片段 %1 中没有可用的 MP3 音频</source>
        <translation>Segment %1 holds no usable MP3 audio</translation>
    </message>
    <message>
        <source>片段 %1 有损坏的部分，其中完好的 %2 帧已恢复</source>
        <translation>Segment %1 is partly damaged; its %2 intact frames were recovered</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>Not enough disk space</translation>
    </message>
    <message>
        <source>片段 %1 无法复制（%2）</source>
        <translation>Segment %1 cannot be copied (%2)</translation>
    </message>
    <message>
        <source>复制程序没有正常结束</source>
        <translation>the copying tool did not end normally</translation>
    </message>
    <message>
        <source>片段 %1 复制后不完整</source>
        <translation>Segment %1 is incomplete after copying</translation>
    </message>
    <message>
        <source>合并程序没有正常结束</source>
        <translation>the joining tool did not end normally</translation>
    </message>
    <message>
        <source>合并后的文件不完整</source>
        <translation>the joined file is incomplete</translation>
    </message>
    <message>
        <source>合并后的文件无法解码</source>
        <translation>the joined file cannot be decoded</translation>
    </message>
    <message>
        <source>检查程序没有正常结束</source>
        <translation>the checking tool did not end normally</translation>
    </message>
    <message>
        <source>无法在 %1 中保存录音文件</source>
        <translation>cannot save the recording file in %1</translation>
    </message>
    <message>
        <source>录音 %1 没有完成：%2。录音片段保存在 %3，下次启动时会再完成它</source>
        <translation>Recording %1 was not finished: %2. Its segments are kept in %3; it is finished at the next start</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
</context>
<context>
    <name>NoticeQueue</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>QToolTipWidget</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>RecordAudioCore</name>
    <message>
        <source>录音程序没有响应，已被强制结束。</source>
        <translation>The capture tool did not respond and was ended.</translation>
    </message>
    <message>
        <source>找不到录音程序 ffmpeg.exe，请重新安装本软件。</source>
        <translation>The capture tool ffmpeg.exe is missing; please reinstall the program.</translation>
    </message>
    <message>
        <source>录音程序意外终止。</source>
        <translation>The capture tool ended unexpectedly.</translation>
    </message>
    <message>
        <source>录音程序意外退出（退出码 %1）。</source>
        <translation>The capture tool quit unexpectedly (exit code %1).</translation>
    </message>
    <message>
        <source>录音程序意外退出。</source>
        <translation>The capture tool quit unexpectedly.</translation>
    </message>
</context>
<context>
    <name>RecordByTime</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>定时录制</source>
        <translation>Scheduled</translation>
    </message>
    <message>
        <source>任务名称：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>开始时间：</source>
        <translation>Start:</translation>
    </message>
    <message>
        <source>停止时间：</source>
        <translation>Stop:</translation>
    </message>
    <message>
        <source>录制声源：</source>
        <translation>Source:</translation>
    </message>
    <message>
        <source>系统声音</source>
        <translation>System sound</translation>
    </message>
    <message>
        <source>麦克风</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>系统声音和麦克风</source>
        <translation>Both</translation>
    </message>
    <message>
        <source>创建</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>取消修改</source>
        <translation>Cancel edit</translation>
    </message>
    <message>
        <source>任务名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>开始时间</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>结束时间</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>声源</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Actions</translation>
    </message>
    <message>
        <source>开始时间必须早于停止时间</source>
        <translation>The start must come before the stop</translation>
    </message>
    <message>
        <source>停止时间已过，请重新设置停止时间</source>
        <translation>The stop time has passed; please set the stop time again</translation>
    </message>
    <message>
        <source>录制时间不足一秒，请重新设置停止时间</source>
        <translation>The recording would last less than a second; please set the stop time again</translation>
    </message>
    <message>
        <source>任务正在录制，只能修改停止时间</source>
        <translation>The task is recording; only its stop time can be changed</translation>
    </message>
    <message>
        <source>无法创建任务</source>
        <translation>Cannot create the task</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>无法保存修改</source>
        <translation>Cannot save the changes</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>任务名称</source>
        <translation>Task name</translation>
    </message>
    <message>
        <source>开始日期</source>
        <translation>Start date</translation>
    </message>
    <message>
        <source>停止日期</source>
        <translation>Stop date</translation>
    </message>
    <message>
        <source>停止时间</source>
        <translation>Stop time</translation>
    </message>
    <message>
        <source>重复：</source>
        <translation>Repeat:</translation>
    </message>
    <message>
        <source>任务列表</source>
        <translation>Tasks</translation>
    </message>
</context>
<context>
    <name>Recorder</name>
    <message>
        <source>上次选择的保存文件夹 %1 已不存在，录音将保存到默认文件夹 %2。</source>
        <translation>The save folder chosen last, %1, no longer exists; recordings are saved in the default folder %2.</translation>
    </message>
    <message>
        <source>保存文件夹不存在</source>
        <translation>Save folder not found</translation>
    </message>
    <message>
        <source>录音列表无法读取</source>
        <translation>The recordings list cannot be read</translation>
    </message>
    <message>
        <source>录音列表文件无法读取，已原样保存为 %1。
新的录音会记入新的列表。</source>
        <translation>The recordings list file cannot be read; it was kept as it is as %1.
New recordings go into a new list.</translation>
    </message>
    <message>
        <source>录音列表 %1 无法写入：%2。
录音文件已保存；列表会稍后再试着保存，退出程序前也会再保存一次。</source>
        <translation>The recordings list %1 cannot be written: %2.
The recording file is saved; the list is saved again later, and once more before the program quits.</translation>
    </message>
    <message>
        <source>录音设备不存在</source>
        <translation>Recording device missing</translation>
    </message>
    <message>
        <source>录音设备“%1”已不存在，本次录音使用系统默认设备。</source>
        <translation>The recording device &quot;%1&quot; is gone; this recording uses the system default.</translation>
    </message>
    <message>
        <source>选择的录音设备“%1”已不存在，将使用系统默认设备。</source>
        <translation>The chosen recording device &quot;%1&quot; is gone; the system default will be used.</translation>
    </message>
    <message>
        <source>定时录音已开始</source>
        <translation>Scheduled recording started</translation>
    </message>
    <message>
        <source>定时录音任务正在录音，将在 %1 结束。</source>
        <translation>A scheduled task is recording; it ends at %1.</translation>
    </message>
    <message>
        <source>正在录音</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>定时录音即将开始</source>
        <translation>A scheduled recording starts soon</translation>
    </message>
    <message>
        <source>录音已中断</source>
        <translation>Recording interrupted</translation>
    </message>
    <message>
        <source>没有录到声音</source>
        <translation>No sound recorded</translation>
    </message>
    <message>
        <source>录音保存失败</source>
        <translation>Recording not saved</translation>
    </message>
    <message>
        <source>录音无法开始</source>
        <translation>Recording could not start</translation>
    </message>
    <message>
        <source>已录下的部分保存在 %1</source>
        <translation>What was recorded is saved in %1</translation>
    </message>
    <message>
        <source>定时录音已结束</source>
        <translation>Scheduled recording ended</translation>
    </message>
    <message>
        <source>录音已保存：%1</source>
        <translation>Recording saved: %1</translation>
    </message>
    <message>
        <source>中断的录音</source>
        <translation>Interrupted recordings</translation>
    </message>
</context>
<context>
    <name>RecordingFileActions</name>
    <message>
        <source>录音文件“%1”不存在</source>
        <translation>The recording file &quot;%1&quot; does not exist</translation>
    </message>
    <message>
        <source>录音文件不存在：%1，可能已被移动或删除</source>
        <translation>The recording file does not exist: %1; it may have been moved or deleted</translation>
    </message>
    <message>
        <source>没有可以播放“%1”的程序</source>
        <translation>No program can play &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1 不是录音文件，没有删除它，只从录音列表中移除了这一行</source>
        <translation>%1 is not a recording file; it was not deleted, only its row was taken out of the list</translation>
    </message>
    <message>
        <source>“%1”是一个文件夹，无法删除</source>
        <translation>&quot;%1&quot; is a folder and cannot be deleted</translation>
    </message>
    <message>
        <source>文件“%1”无法删除，可能正在使用或没有权限</source>
        <translation>The file &quot;%1&quot; cannot be deleted; it may be in use or not permitted</translation>
    </message>
    <message>
        <source>名称不能为空。</source>
        <translation>The name cannot be empty.</translation>
    </message>
    <message>
        <source>名称“%1”含有 / 或 \，文件名中不能使用。</source>
        <translation>The name &quot;%1&quot; contains / or \, which a file name cannot hold.</translation>
    </message>
    <message>
        <source>名称中不能含有控制字符或换行。</source>
        <translation>The name cannot hold control characters or line breaks.</translation>
    </message>
    <message>
        <source>“%1”不是录音文件，不能重命名。</source>
        <translation>&quot;%1&quot; is not a recording and cannot be renamed.</translation>
    </message>
    <message>
        <source>文件夹中已有名为“%1”的文件，请换一个名称。</source>
        <translation>The folder already has a file named &quot;%1&quot;; please choose another name.</translation>
    </message>
    <message>
        <source>无法将“%1”重命名为“%2”：%3</source>
        <translation>Cannot rename &quot;%1&quot; to &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>文件“%1”无法移到回收站，没有删除它</source>
        <translation>The file &quot;%1&quot; could not be moved to the trash; it was not deleted</translation>
    </message>
    <message>
        <source>文件“%1”所在的位置没有回收站，没有删除它</source>
        <translation>There is no trash where &quot;%1&quot; is; it was not deleted</translation>
    </message>
</context>
<context>
    <name>RecordingSession</name>
    <message>
        <source>保存位置 %1 是一个文件，不是文件夹，请选择别的保存文件夹。</source>
        <translation>The save location %1 is a file, not a folder; please choose another save folder.</translation>
    </message>
    <message>
        <source>保存文件夹 %1 不存在。</source>
        <translation>The save folder %1 does not exist.</translation>
    </message>
    <message>
        <source>保存文件夹 %1 无法写入，请选择别的保存文件夹。</source>
        <translation>The save folder %1 cannot be written; please choose another save folder.</translation>
    </message>
    <message>
        <source>没有检测到声音，请检查声音来源</source>
        <translation>No sound detected; please check the source</translation>
    </message>
    <message>
        <source>（麦克风）</source>
        <translation> (microphone)</translation>
    </message>
    <message>
        <source>（系统声音）</source>
        <translation> (system sound)</translation>
    </message>
    <message>
        <source>已录下的部分保存为 %1</source>
        <translation>What was recorded is saved as %1</translation>
    </message>
    <message>
        <source>保存文件夹在录音时被移动、改名或删除了，录音无法保存到原来的位置。</source>
        <translation>The save folder was moved, renamed or deleted while recording; the recording cannot be saved where it was.</translation>
    </message>
    <message>
        <source>已录下的声音留在被移走的文件夹中（隐藏文件夹 %1）。</source>
        <translation>What was recorded stays in the moved folder (the hidden folder %1).</translation>
    </message>
    <message>
        <source>已录下的声音留在 %1 中。</source>
        <translation>What was recorded stays in %1.</translation>
    </message>
    <message>
        <source>录音程序停止响应，已被强制结束。</source>
        <translation>The capture tool stopped responding and was ended.</translation>
    </message>
    <message>
        <source>没有录到声音。</source>
        <translation>No sound was recorded.</translation>
    </message>
</context>
<context>
    <name>SegmentJoiner</name>
    <message>
        <source>没有可保存的录音片段</source>
        <translation>no recorded segments to save</translation>
    </message>
    <message>
        <source>录音时间太短，没有录到声音</source>
        <translation>the recording was too short to hold any sound</translation>
    </message>
    <message>
        <source>无法写入合并列表 merge.txt</source>
        <translation>cannot write the join list merge.txt</translation>
    </message>
    <message>
        <source>合并程序没有正常结束</source>
        <translation>the joining tool did not end normally</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>Not enough disk space</translation>
    </message>
    <message>
        <source>合并时出错</source>
        <translation>the join failed</translation>
    </message>
    <message>
        <source>合并后的文件不完整</source>
        <translation>the joined file is incomplete</translation>
    </message>
    <message>
        <source>无法重命名录音文件</source>
        <translation>cannot rename the recording file</translation>
    </message>
    <message>
        <source>重命名后的文件不完整</source>
        <translation>the renamed file is incomplete</translation>
    </message>
    <message>
        <source>%1，录音片段保存在 %2</source>
        <translation>%1; the segments are kept in %2</translation>
    </message>
</context>
<context>
    <name>ToolCommand</name>
    <message>
        <source>磁盘空间不足。</source>
        <translation>Not enough disk space.</translation>
    </message>
    <message>
        <source>录音设备已断开（麦克风可能已被拔出）。</source>
        <translation>The recording device was disconnected (the microphone may have been unplugged).</translation>
    </message>
    <message>
        <source>找不到录音设备，它可能已被拔出。</source>
        <translation>The recording device cannot be found; it may have been unplugged.</translation>
    </message>
    <message>
        <source>声音服务没有运行。</source>
        <translation>The sound server is not running.</translation>
    </message>
    <message>
        <source>保存文件夹无法写入。</source>
        <translation>The save folder cannot be written.</translation>
    </message>
    <message>
        <source>保存文件夹不存在。</source>
        <translation>The save folder does not exist.</translation>
    </message>
    <message>
        <source>没有找到麦克风。</source>
        <translation>No microphone was found.</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>开始录制</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>暂停录音</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>停止录音</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>显示窗口</source>
        <translation>Show window</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>正在保存</source>
        <translation>Saving</translation>
    </message>
    <message>
        <source>正在录音</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>空闲</source>
        <translation>Idle</translation>
    </message>
    <message>
        <source>继续录音</source>
        <translation>Resume</translation>
    </message>
</context>
<context>
    <name>VoiceList</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>录音列表</source>
        <translation>Recordings</translation>
    </message>
    <message>
        <source>音频名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>音频时长</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>音频大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Actions</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>WidgetRowAccessible</name>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>audioItem</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>打开所在文件夹</source>
        <translation>Open its folder</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>录音文件已不存在：%1</source>
        <translation>The recording file no longer exists: %1</translation>
    </message>
    <message>
        <source>重命名</source>
        <translation>Rename</translation>
    </message>
</context>
<context>
    <name>timeTaskItem</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>删除任务</source>
        <translation>Delete task</translation>
    </message>
    <message>
        <source>修改任务</source>
        <translation>Edit task</translation>
    </message>
    <message>
        <source>系统声音</source>
        <translation>System sound</translation>
    </message>
    <message>
        <source>麦克风</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>系统声音和麦克风</source>
        <translation>Both</translation>
    </message>
    <message>
        <source>录制中</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>已完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>已错过</source>
        <translation>Missed</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>重复：%1</source>
        <translation>Repeats: %1</translation>
    </message>
    <message>
        <source>每天</source>
        <translation>Daily</translation>
    </message>
    <message>
        <source>工作日</source>
        <translation>Mon–Fri</translation>
    </message>
    <message>
        <source>每周</source>
        <translation>Weekly</translation>
    </message>
    <message>
        <source>仅一次</source>
        <translation>Once</translation>
    </message>
</context>
</TS>
