function msg = qda_error (nout, varargin)
  % The message of a qda7720 call that must fail, without the "qda7720: "
  % prefix that Octave adds; '' when the call did not fail. nout is the
  % number of outputs the call asks for.
  msg = '';
  try
    if nout == 0
      qda7720 (varargin{:});
    else
      out = cell (1, nout);
      [out{:}] = qda7720 (varargin{:});
    end
  catch err
    msg = err.message;
    prefix = 'qda7720: ';
    if strncmp (msg, prefix, numel (prefix))
      msg = msg(numel (prefix) + 1:end);
    end
  end
end
